// The options of zelvoran-board:
//   zelvoran-board [--speed N] [--scenario FILE] [--start HH:MM:SS[.s]] [--link PATH]
//   zelvoran-board --capture FILE --seconds N [--start HH:MM:SS[.s]] [--scenario FILE]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/sim_options.h"
#include "options/command_line.h"

namespace zelvoran::board {

struct BoardOptions {
  SimOptions sim;                 // the speed and the scenario file
  std::optional<double> start;    // UTC second of day the board starts at; now when not given
  std::string link;               // a link to the pseudo-terminal
  std::string capture;            // a capture file; "-": standard output
  std::optional<double> seconds;  // the capture's length
};

// The options, or how the program ends: after its help, its version or a problem.
options::Parsed<BoardOptions> ParseBoardArgs(const std::vector<std::string>& args);

}  // namespace zelvoran::board
