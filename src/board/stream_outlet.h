// Where a software board's stream goes outside the receiver: a capture file, as fast as the
// input allows, or a pseudo-terminal behind a --link, a recording paced to real time so that
// the receiver hears it as from a board.
//
// A Board has bool Step(std::vector<uint8_t>& out) (false once its input has ended),
// double InputSeconds() const and void Receive(const uint8_t*, size_t) for the commands.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "board/pseudo_terminal.h"
#include "board/terminal_link.h"
#include "platform/system_error.h"

namespace zelvoran::board {

// Until the input ends or `stop` is set; the problem, or none.
template <class Board>
std::optional<std::string> CaptureStream(Board& board, const std::string& path,
                                         const volatile std::sig_atomic_t& stop) {
  const bool toStdout = path == "-";
  std::FILE* out = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) return LastSystemError("cannot write " + path).Text();
  std::vector<uint8_t> bytes;
  bool more = true;
  while (more && stop == 0) {
    bytes.clear();
    more = board.Step(bytes);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
      const std::string problem = LastSystemError("cannot write " + path).Text();
      if (!toStdout) std::fclose(out);
      return problem;
    }
  }
  if ((toStdout ? std::fflush(out) : std::fclose(out)) != 0) return "cannot write " + path;
  return std::nullopt;
}

// The terminal's name goes to `announce` once the link is made; the link is removed at the
// end, and never replaces what was at `link` before (see TerminalLink).
template <class Board>
std::optional<std::string> ServeStream(Board& board, const std::string& link, bool paced,
                                       const volatile std::sig_atomic_t& stop,
                                       std::FILE* announce) {
  auto pty = OpenPseudoTerminal();
  if (!pty) return "no pseudo-terminal could be opened";
  std::string problem;
  const auto made = TerminalLink::Make(link, pty->path, problem);
  if (!made) {
    ::close(pty->slave);
    ::close(pty->master);
    return problem;
  }
  std::fprintf(announce, "%s\n", pty->path.c_str());
  std::fflush(announce);
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> pending;
  bool more = true;
  while (stop == 0 && (more || !pending.empty())) {
    const double due =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (more && pending.size() < 4096 && (!paced || board.InputSeconds() < due)) {
      more = board.Step(pending);
    }
    if (!pending.empty()) {
      const ssize_t n = ::write(pty->master, pending.data(), pending.size());
      if (n > 0) pending.erase(pending.begin(), pending.begin() + n);
    }
    pollfd fd{pty->master, POLLIN, 0};
    if (::poll(&fd, 1, paced ? 2 : 0) > 0 && (fd.revents & POLLIN) != 0) {
      uint8_t commands[256];
      const ssize_t n = ::read(pty->master, commands, sizeof commands);
      if (n > 0) board.Receive(commands, static_cast<size_t>(n));
    }
  }
  ::close(pty->slave);
  ::close(pty->master);
  return std::nullopt;
}

}  // namespace zelvoran::board
