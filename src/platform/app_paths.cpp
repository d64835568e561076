// The data-file and settings-file locations, decided by where the data files are.
#include "platform/app_paths.h"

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
  return AppPaths{dir, dir + kSettingsFileName, false};
}

AppPaths FindAppPaths(const std::string& programDir, const std::string& xdgConfigHome,
                      const std::string& home) {
  if (HoldsDataFiles(programDir)) return PortablePaths(programDir);
  const std::string shared =
      (fs::path(programDir) / ".." / "share" / "zelvoran").lexically_normal().string() + "/";
  if (!HoldsDataFiles(shared)) return PortablePaths(programDir);
  // A relative XDG_CONFIG_HOME is to be ignored, as if unset.
  std::string config;
  if (!xdgConfigHome.empty() && xdgConfigHome[0] == '/') {
    config = xdgConfigHome;
  } else if (!home.empty()) {
    config = home + "/.config";
  } else {
    return AppPaths{shared, programDir + kSettingsFileName, true};
  }
  return AppPaths{shared, (fs::path(config) / "zelvoran" / kSettingsFileName).string(), true};
}

AppPaths FindAppPaths() {
  return FindAppPaths(OwnFolder(), Env("XDG_CONFIG_HOME"), Env("HOME"));
}

void PrintPaths(const AppPaths& paths, std::FILE* out) {
  const std::string load = paths.dataDir + kLoadFileName;
  const std::string help = paths.dataDir + kHelpFileName;
  std::fprintf(out, "%s\nload file: %s (%s)\nhelp file: %s (%s)\nsettings file: %s (%s)\n",
               paths.installed ? "installed" : "portable", load.c_str(), Found(load), help.c_str(),
               Found(help), paths.settingsFile.c_str(), Found(paths.settingsFile));
}

}  // namespace zelvoran
