// posix_openpt, grant and unlock, then the slave opened once and made raw.
#include "board/pseudo_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace zelvoran::board {
namespace {

void MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  cfsetispeed(&t, B19200);
  cfsetospeed(&t, B19200);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

std::optional<PseudoTerminal> OpenPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) return std::nullopt;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    ::close(master);
    return std::nullopt;
  }
  const char* name = ptsname(master);
  if (name == nullptr) {
    ::close(master);
    return std::nullopt;
  }
  PseudoTerminal pty{master, -1, name};
  pty.slave = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) {
    ::close(master);
    return std::nullopt;
  }
  MakeRaw(pty.slave);
  return pty;
}

}  // namespace zelvoran::board
