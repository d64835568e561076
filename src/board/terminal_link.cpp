// symlink(2) refuses an existing path, so nothing is replaced between a look and the making.
#include "board/terminal_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace zelvoran::board {
namespace {

// What the link at `path` points to; nothing when it is not a link.
std::optional<std::string> LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  if (n < 0 || static_cast<size_t>(n) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<size_t>(n));
}

// A link to a pseudo-terminal that no longer exists: an earlier run's, ended unclean.
bool IsLeftOver(const std::string& path) {
  const auto target = LinkTarget(path);
  if (!target || target->rfind("/dev/pts/", 0) != 0) return false;
  struct stat status {};
  return ::stat(target->c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

std::optional<TerminalLink> TerminalLink::Make(const std::string& path, const std::string& terminal,
                                               std::string& problem) {
  if (::symlink(terminal.c_str(), path.c_str()) == 0) return TerminalLink(path, terminal);
  const bool taken = errno == EEXIST;
  if (taken && IsLeftOver(path)) {
    if (::unlink(path.c_str()) == 0 && ::symlink(terminal.c_str(), path.c_str()) == 0) {
      return TerminalLink(path, terminal);
    }
  } else if (taken) {
    problem = "cannot make the link " + path +
              ": something is there already, and only a link this program makes is removed; "
              "remove it or name another path";
    return std::nullopt;
  }
  problem = LastSystemError("cannot make the link " + path).Text();
  return std::nullopt;
}

TerminalLink::TerminalLink(std::string path, std::string terminal)
    : path_(std::move(path)), terminal_(std::move(terminal)) {}

TerminalLink::TerminalLink(TerminalLink&& other) noexcept
    : path_(std::move(other.path_)), terminal_(std::move(other.terminal_)) {
  other.path_.clear();
}

TerminalLink::~TerminalLink() {
  if (!path_.empty() && LinkTarget(path_) == terminal_) ::unlink(path_.c_str());
}

}  // namespace zelvoran::board
