// The board stand-in on a pseudo-terminal: the receiver opens the terminal's path as its
// serial port and hears the same stream as from the in-process stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/dsp_program.h"
#include "board/sim_options.h"

namespace zelvoran::board {

class PtyBoard {
 public:
  // Nothing when no pseudo-terminal can be had.
  static std::optional<PtyBoard> Open(const SimOptions& options, const BoardSetup& setup);
  PtyBoard(PtyBoard&& other) noexcept;
  PtyBoard& operator=(PtyBoard&&) = delete;
  ~PtyBoard();

  const std::string& path() const { return path_; }
  const DspProgram& program() const { return program_; }

  // Runs the board for `wallMs` wall-clock milliseconds (forever when negative), or until
  // `stop` turns true.
  void Run(int64_t wallMs, const volatile bool* stop);

 private:
  PtyBoard(int master, int slave, std::string path, const SimOptions& options,
           const BoardSetup& setup);
  void ReadCommands();
  void WritePending();

  int master_;
  int slave_;  // kept open so the line stays raw and never hangs up between receivers
  std::string path_;
  SimOptions options_;
  DspProgram program_;
  std::vector<uint8_t> pending_;
};

}  // namespace zelvoran::board
