// The signal handler only writes a byte to a socket; the GUI thread reads it.
#include "widgets/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace zelvoran {
namespace {

volatile sig_atomic_t g_writeFd = -1;
int g_readFd = -1;

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(g_writeFd, &byte, 1);  // a full socket already holds a request
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return;
  g_readFd = fds[1];
  g_writeFd = fds[0];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

void QuitSignals::Listen(std::function<void()> onQuit) {
  if (g_readFd < 0) return;
  onQuit_ = std::move(onQuit);
  notifier_ = std::make_unique<QSocketNotifier>(g_readFd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[64];
    while (::read(g_readFd, bytes, sizeof bytes) > 0) {
    }
    if (onQuit_) onQuit_();
  });
}

QuitSignals::~QuitSignals() {
  if (g_readFd < 0) return;
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
  notifier_.reset();
  const int writeFd = g_writeFd;
  g_writeFd = -1;
  ::close(writeFd);
  ::close(g_readFd);
  g_readFd = -1;
}

}  // namespace zelvoran
