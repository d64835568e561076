// zelvoran-board: the board stand-in outside the receiver.
//   zelvoran-board [--speed N] [--scenario FILE] [--start HH:MM:SS[.s]] [--link PATH]
//     serves the stream on a pseudo-terminal and prints its path;
//   zelvoran-board --capture FILE --seconds N [--start HH:MM:SS[.s]] [--scenario FILE]
//     writes N seconds of the stream to FILE as fast as it can.
#include <QDateTime>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>

#include "board/board_options.h"
#include "board/pty_board.h"
#include "board/terminal_link.h"
#include "platform/system_error.h"

namespace {

constexpr const char* kProgram = "zelvoran-board";

volatile bool g_stop = false;

void OnSignal(int) {
  g_stop = true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 2;
}

int Capture(const std::string& path, double seconds, const zelvoran::board::BoardSetup& setup) {
  const bool toStdout = path == "-";
  std::FILE* out = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) return Fail(zelvoran::LastSystemError("cannot write " + path).Text());
  zelvoran::board::DspProgram board(setup);
  std::vector<uint8_t> line;
  const int64_t totalMs = std::llround(seconds * 1000);
  for (int64_t ms = 0; ms < totalMs; ++ms) {
    board.RunMillisecond(line);
    if (line.size() < 65536 && ms + 1 < totalMs) continue;
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) break;
    line.clear();
  }
  if ((toStdout ? std::fflush(out) : std::fclose(out)) != 0 || !line.empty()) {
    return Fail(zelvoran::LastSystemError("cannot write " + path).Text());
  }
  return 0;
}

int Serve(const zelvoran::board::BoardOptions& options, const zelvoran::board::BoardSetup& setup) {
  auto board = zelvoran::board::PtyBoard::Open(options.sim, setup);
  if (!board) return Fail("no pseudo-terminal could be opened");
  std::string problem;
  const auto link = options.link.empty()
                        ? std::nullopt
                        : zelvoran::board::TerminalLink::Make(options.link, board->path(), problem);
  if (!options.link.empty() && !link) return Fail(problem);
  std::printf("%s\n", board->path().c_str());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  board->Run(-1, &g_stop);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = zelvoran::board::ParseBoardArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, kProgram);
  }
  const auto& options = std::get<zelvoran::board::BoardOptions>(parsed);
  zelvoran::board::BoardSetup setup;
  setup.startMs = options.start ? std::llround(*options.start * 1000)
                                : QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  if (!options.sim.scenarioFile.empty()) {
    auto scenario = zelvoran::board::LoadScenario(options.sim.scenarioFile);
    if (const auto* problem = std::get_if<std::string>(&scenario)) return Fail(*problem);
    setup.scenario = std::get<zelvoran::board::Scenario>(std::move(scenario));
  }
  if (!options.capture.empty()) return Capture(options.capture, *options.seconds, setup);
  return Serve(options, setup);
}
