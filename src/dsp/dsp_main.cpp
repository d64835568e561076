// zelvoran-dsp: the software board outside the receiver. The stream goes to --capture FILE
// (as fast as the input allows), to a pseudo-terminal (--link PATH, in real time), or to
// standard output.

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include "board/stream_outlet.h"
#include "dsp/dsp_options.h"
#include "dsp/live_sources.h"
#include "dsp/source_factory.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zelvoran-dsp: %s\n", message.c_str());
  return 2;
}

// 0, or the problem on standard error and 2.
int Ended(const std::optional<std::string>& problem) {
  return problem ? Fail(*problem) : 0;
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
  using zelvoran::board::CaptureStream;
  using zelvoran::board::ServeStream;
  return Ended(!options.link.empty()
                   ? ServeStream(board, options.link, !options.input.empty(), g_stop, stdout)
                   : CaptureStream(board, options.capture.empty() ? "-" : options.capture, g_stop));
}
