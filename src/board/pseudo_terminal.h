// A pseudo-terminal in raw 19200 baud mode for a board that serves its stream on it: the
// receiver opens the slave's path as its serial port.
#pragma once

#include <optional>
#include <string>

namespace zelvoran::board {

struct PseudoTerminal {
  int master = -1;  // non-blocking
  int slave = -1;   // kept open so the line stays raw and never hangs up between receivers
  std::string path;
};

// Nothing when no pseudo-terminal can be had.
std::optional<PseudoTerminal> OpenPseudoTerminal();

}  // namespace zelvoran::board
