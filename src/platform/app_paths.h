// Where the programs find their data files (the load file and the help file) and where the
// settings file lives. Run from a folder that holds the data files (a build or portable
// folder), everything is beside the program; installed, with the data files in
// ../share/zelvoran/, the settings file is $XDG_CONFIG_HOME/zelvoran/zelvoran.ini and what
// outlives a run (the waterfall pictures, the statistics table) is in $XDG_STATE_HOME/zelvoran/.
#pragma once

#include <cstdio>
#include <string>

namespace zelvoran {

inline constexpr const char* kLoadFileName = "zelvoran.cld";
inline constexpr const char* kHelpFileName = "ZELVORAN.HLP";
inline constexpr const char* kSettingsFileName = "zelvoran.ini";
// The state folder of a portable run, beside the settings file.
inline constexpr const char* kPortableStateFolder = "zelvoran-state/";

struct AppPaths {
  std::string dataDir;       // with its trailing "/"
  std::string settingsFile;  // full path of zelvoran.ini
  std::string stateDir;      // the state folder, with its trailing "/"
  bool installed = false;
  // Installed with HOME unset: where the home folder came from, to be told at start.
  std::string homeNote;
};

// The user's folders as the environment gives them (empty when unset).
struct UserFolders {
  std::string xdgConfigHome;
  std::string xdgStateHome;
  std::string home;
};

// Data, settings and state all beside each other in `dir` (with its trailing "/").
AppPaths PortablePaths(const std::string& dir);

// The decision, from the program's folder (with its trailing "/") and the user's folders. It
// looks for the data files, never tries a write: root can write anywhere. Installed without
// any home, the settings stay beside the program.
AppPaths FindAppPaths(const std::string& programDir, const UserFolders& folders);

// The home folder of the user running the program in the password database; empty when it
// has none.
std::string HomeFromPasswordDatabase();

// The same for the running program: its own executable's folder and the environment, with
// the home from the password database when HOME is unset.
AppPaths FindAppPaths();

// Writes where the data and settings files are looked for, and whether they are there.
void PrintPaths(const AppPaths& paths, std::FILE* out);

}  // namespace zelvoran
