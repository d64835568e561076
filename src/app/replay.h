// The headless receiver: a captured stream through the same hub as the program, as fast as
// it can be read, with the texts the receiver sets written as lines.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "options/command_line.h"

namespace zelvoran {

// Waterfall `index` set to period slot `slot` with `chirp` entered, saved to `file` at the end.
struct WaterfallRequest {
  int index = 0;
  int slot = 0;
  std::string chirp;
  std::string file;
};

struct ReplayOptions {
  std::optional<std::string> settingsFile;
  std::optional<std::string> frequency;
  bool trace = false;
  bool calibrate = false;
  std::optional<std::string> statsFile;
  std::optional<std::string> soundersFile;  // the one catalogue read; none without it
  std::optional<std::string> position;      // the station's, over the settings file's
  std::vector<WaterfallRequest> waterfalls;
  std::string stream;  // "-" for standard input
};

// The options, or how the program ends: after its help, its version or a problem.
options::Parsed<ReplayOptions> ParseReplayArgs(const std::vector<std::string>& args);

// Runs the replay; the exit code (0, or 2 after a line on `err`).
int RunReplay(const ReplayOptions& options, std::FILE* out, std::FILE* err);

}  // namespace zelvoran
