// Where the programs find their data files (the load file and the help file) and where the
// settings file lives. Run from a folder that holds the data files (a build or portable
// folder), everything is beside the program; installed, with the data files in
// ../share/zelvoran/, the settings file is $XDG_CONFIG_HOME/zelvoran/zelvoran.ini.
#pragma once

#include <cstdio>
#include <string>

namespace zelvoran {

inline constexpr const char* kLoadFileName = "zelvoran.cld";
inline constexpr const char* kHelpFileName = "ZELVORAN.HLP";
inline constexpr const char* kSettingsFileName = "zelvoran.ini";

struct AppPaths {
  std::string dataDir;       // with its trailing "/"
  std::string settingsFile;  // full path of zelvoran.ini
  bool installed = false;
};

// Data and settings both in `dir` (with its trailing "/").
AppPaths PortablePaths(const std::string& dir);

// The decision, from the program's folder (with its trailing "/") and the values of
// XDG_CONFIG_HOME and HOME (empty when unset). It looks for the data files, never tries a
// write: root can write anywhere.
AppPaths FindAppPaths(const std::string& programDir, const std::string& xdgConfigHome,
                      const std::string& home);

// The same for the running program: its own executable's folder and the environment.
AppPaths FindAppPaths();

// Writes where the data and settings files are looked for, and whether they are there.
void PrintPaths(const AppPaths& paths, std::FILE* out);

}  // namespace zelvoran
