// zelvoran-dsp: the software board outside the receiver. The stream goes to --capture FILE
// (as fast as the input allows), to a pseudo-terminal (--link PATH, in real time), or to
// standard output.
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "board/pseudo_terminal.h"
#include "board/terminal_link.h"
#include "dsp/dsp_options.h"
#include "dsp/live_sources.h"
#include "dsp/source_factory.h"
#include "platform/system_error.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zelvoran-dsp: %s\n", message.c_str());
  return 2;
}

int Capture(zelvoran::dsp::SoftwareBoard& board, const std::string& path) {
  const bool toStdout = path == "-";
  std::FILE* out = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) return Fail(zelvoran::LastSystemError("cannot write " + path).Text());
  std::vector<uint8_t> bytes;
  bool more = true;
  while (more && g_stop == 0) {
    bytes.clear();
    more = board.Step(bytes);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
      if (!toStdout) std::fclose(out);
      return Fail(zelvoran::LastSystemError("cannot write " + path).Text());
    }
  }
  if ((toStdout ? std::fflush(out) : std::fclose(out)) != 0) return Fail("cannot write " + path);
  return 0;
}

// A recording is paced to real time so that the receiver hears it as from a board.
int Serve(zelvoran::dsp::SoftwareBoard& board, const std::string& link, bool recording) {
  auto pty = zelvoran::board::OpenPseudoTerminal();
  if (!pty) return Fail("no pseudo-terminal could be opened");
  std::string problem;
  const auto made = zelvoran::board::TerminalLink::Make(link, pty->path, problem);
  if (!made) {
    ::close(pty->slave);
    ::close(pty->master);
    return Fail(problem);
  }
  std::printf("%s\n", pty->path.c_str());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> pending;
  bool more = true;
  while (g_stop == 0 && (more || !pending.empty())) {
    const double due =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (more && pending.size() < 4096 && (!recording || board.InputSeconds() < due)) {
      more = board.Step(pending);
    }
    if (!pending.empty()) {
      const ssize_t n = ::write(pty->master, pending.data(), pending.size());
      if (n > 0) pending.erase(pending.begin(), pending.begin() + n);
    }
    pollfd fd{pty->master, POLLIN, 0};
    if (::poll(&fd, 1, recording ? 2 : 0) > 0 && (fd.revents & POLLIN) != 0) {
      uint8_t commands[256];
      const ssize_t n = ::read(pty->master, commands, sizeof commands);
      if (n > 0) board.Receive(commands, static_cast<size_t>(n));
    }
  }
  ::close(pty->slave);
  ::close(pty->master);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = zelvoran::dsp::ParseDspArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, "zelvoran-dsp");
  }
  const auto& options = std::get<zelvoran::dsp::DspOptions>(parsed);
  // The serial GPS is read on a thread with an event loop of its own, which needs the
  // application object; nothing else here uses it.
  QCoreApplication app(argc, argv);
  if (options.device == "list") {
    zelvoran::dsp::ListCaptureDevices(std::cout);
    return 0;
  }
  zelvoran::dsp::BoardInput input;
  input.setup.notice = [](const std::string& text) {
    std::fprintf(stderr, "zelvoran-dsp: %s\n", text.c_str());
  };
  std::string error;
  if (!zelvoran::dsp::OpenBoardInput(options, input, error)) return Fail(error);
  zelvoran::dsp::SoftwareBoard board(*input.audio, input.setup);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  return !options.link.empty() ? Serve(board, options.link, !options.input.empty())
                               : Capture(board, options.capture.empty() ? "-" : options.capture);
}
