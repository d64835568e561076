// The headless receiver: a captured stream through the same hub as the program, as fast as
// it can be read, with the texts the receiver sets written as lines.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelvoran {

struct ReplayOptions {
  std::optional<std::string> settingsFile;
  std::optional<std::string> frequency;
  bool trace = false;
  bool calibrate = false;
  std::optional<std::string> statsFile;
  std::string stream;  // "-" for standard input
};

// The options, or the one line that says what is wrong with them.
std::variant<ReplayOptions, std::string> ParseReplayArgs(const std::vector<std::string>& args);

// Runs the replay; the exit code (0, or 2 after a line on `err`).
int RunReplay(const ReplayOptions& options, std::FILE* out, std::FILE* err);

}  // namespace zelvoran
