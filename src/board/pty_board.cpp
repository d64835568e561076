// Paced by the monotonic clock; when the receiver does not read, the kernel's buffer fills
// and the board's clock waits rather than dropping bytes.
#include "board/pty_board.h"

#include "board/pseudo_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace zelvoran::board {
namespace {

constexpr size_t kMostPending = 4096;
// The stream goes out in blocks of this many board milliseconds: a listening receiver wakes
// for each block, not for each millisecond.
constexpr int kBlockMs = 40;

}  // namespace

std::optional<PtyBoard> PtyBoard::Open(const SimOptions& options, const BoardSetup& setup) {
  auto pty = OpenPseudoTerminal();
  if (!pty) return std::nullopt;
  return PtyBoard(pty->master, pty->slave, std::move(pty->path), options, setup);
}

PtyBoard::PtyBoard(int master, int slave, std::string path, const SimOptions& options,
                   const BoardSetup& setup)
    : master_(master), slave_(slave), path_(std::move(path)), options_(options), program_(setup) {}

PtyBoard::PtyBoard(PtyBoard&& other) noexcept
    : master_(other.master_),
      slave_(other.slave_),
      path_(std::move(other.path_)),
      options_(other.options_),
      program_(other.program_),
      pending_(std::move(other.pending_)) {
  other.master_ = -1;
  other.slave_ = -1;
}

PtyBoard::~PtyBoard() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyBoard::Run(int64_t wallMs, const volatile bool* stop) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double runMs = 0;
  for (;;) {
    if (stop != nullptr && *stop) return;
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (wallMs >= 0 && elapsed >= static_cast<double>(wallMs)) return;
    const double dueMs = elapsed * options_.speed;
    while (runMs + 1 <= dueMs && pending_.size() < kMostPending) {
      program_.RunMillisecond(pending_);
      runMs += 1;
    }
    if (runMs + 1 <= dueMs) runMs = dueMs;  // the receiver is behind: wait for it
    WritePending();
    // Asleep until the next block is due, a command arrives or the kernel takes what is left.
    double waitMs = (runMs + kBlockMs) / options_.speed - elapsed;
    if (wallMs >= 0) waitMs = std::min(waitMs, static_cast<double>(wallMs) - elapsed);
    const int timeout = static_cast<int>(std::clamp(std::ceil(waitMs), 1.0, double{kBlockMs}));
    pollfd fd{master_, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
    if (::poll(&fd, 1, timeout) > 0 && (fd.revents & POLLIN) != 0) ReadCommands();
  }
}

void PtyBoard::ReadCommands() {
  uint8_t buffer[512];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    program_.Receive(buffer, static_cast<size_t>(n));
  }
}

void PtyBoard::WritePending() {
  if (pending_.empty()) return;
  const ssize_t n = ::write(master_, pending_.data(), pending_.size());
  if (n > 0) pending_.erase(pending_.begin(), pending_.begin() + n);
}

}  // namespace zelvoran::board
