// The --link PATH of the programs that serve a stream on a pseudo-terminal: a symbolic link
// to the terminal, made where nothing is and removed only while it is still the one made.
// A file, a folder or a link in use at PATH is never replaced; a link an earlier run left to
// a terminal that is gone is.
#pragma once

#include <optional>
#include <string>

namespace zelvoran::board {

class TerminalLink {
 public:
  // The link at `path` to `terminal`, or the problem in one line.
  static std::optional<TerminalLink> Make(const std::string& path, const std::string& terminal,
                                          std::string& problem);
  TerminalLink(TerminalLink&& other) noexcept;
  TerminalLink& operator=(TerminalLink&&) = delete;
  ~TerminalLink();

 private:
  TerminalLink(std::string path, std::string terminal);

  std::string path_;  // empty once moved from
  std::string terminal_;
};

}  // namespace zelvoran::board
