// The data-file and settings-file locations, decided by where the data files are.
#include "platform/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelvoran {
namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool HoldsDataFiles(const std::string& dir) {
  return Exists(dir + kHelpFileName) || Exists(dir + kLoadFileName);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string OwnFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

const char* Found(const std::string& path) {
  return Exists(path) ? "found" : "missing";
}

}  // namespace

AppPaths PortablePaths(const std::string& dir) {
  return AppPaths{dir, dir + kSettingsFileName, dir + kPortableStateFolder, false, ""};
}

AppPaths FindAppPaths(const std::string& programDir, const UserFolders& folders) {
  if (HoldsDataFiles(programDir)) return PortablePaths(programDir);
  const std::string shared =
      (fs::path(programDir) / ".." / "share" / "zelvoran").lexically_normal().string() + "/";
  if (!HoldsDataFiles(shared)) return PortablePaths(programDir);
  AppPaths paths = PortablePaths(programDir);
  paths.dataDir = shared;
  paths.installed = true;
  // A relative XDG folder is to be ignored, as if unset.
  const auto userFolder = [&](const std::string& xdg, const char* underHome) {
    if (!xdg.empty() && xdg[0] == '/') return fs::path(xdg) / "zelvoran";
    return fs::path(folders.home) / underHome / "zelvoran";
  };
  const bool absoluteConfig = !folders.xdgConfigHome.empty() && folders.xdgConfigHome[0] == '/';
  if (folders.home.empty() && !absoluteConfig) return paths;
  paths.settingsFile = (userFolder(folders.xdgConfigHome, ".config") / kSettingsFileName).string();
  const bool absoluteState = !folders.xdgStateHome.empty() && folders.xdgStateHome[0] == '/';
  paths.stateDir = folders.home.empty() && !absoluteState
                       ? (fs::path(paths.settingsFile).parent_path() / "state").string() + "/"
                       : userFolder(folders.xdgStateHome, ".local/state").string() + "/";
  return paths;
}

std::string HomeFromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(static_cast<size_t>(size > 0 ? size : 16384), '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return "";
  }
  return found->pw_dir;
}

AppPaths FindAppPaths() {
  UserFolders folders{Env("XDG_CONFIG_HOME"), Env("XDG_STATE_HOME"), Env("HOME")};
  const bool homeUnset = folders.home.empty();
  if (homeUnset) folders.home = HomeFromPasswordDatabase();
  AppPaths paths = FindAppPaths(OwnFolder(), folders);
  if (homeUnset && paths.installed) {
    paths.homeNote = folders.home.empty()
                         ? "HOME is not set and the password database names no home folder: "
                           "the settings file is " +
                               paths.settingsFile
                         : "HOME is not set: the settings file is " + paths.settingsFile +
                               ", in the home folder the password database names";
  }
  return paths;
}

void PrintPaths(const AppPaths& paths, std::FILE* out) {
  const std::string load = paths.dataDir + kLoadFileName;
  const std::string help = paths.dataDir + kHelpFileName;
  std::fprintf(out,
               "%s\nload file: %s (%s)\nhelp file: %s (%s)\nsettings file: %s (%s)\n"
               "state folder: %s\n",
               paths.installed ? "installed" : "portable", load.c_str(), Found(load), help.c_str(),
               Found(help), paths.settingsFile.c_str(), Found(paths.settingsFile),
               paths.stateDir.c_str());
  if (!paths.homeNote.empty()) std::fprintf(out, "%s\n", paths.homeNote.c_str());
}

}  // namespace zelvoran
