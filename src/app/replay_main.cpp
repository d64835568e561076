// zelvoran-replay: a captured stream through the receiver without windows.
#include <cstdio>
#include <string>
#include <vector>

#include "app/replay.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = zelvoran::ParseReplayArgs(args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "zelvoran-replay: %s\n", problem->c_str());
    return 2;
  }
  return zelvoran::RunReplay(std::get<zelvoran::ReplayOptions>(parsed), stdout, stderr);
}
