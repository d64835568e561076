// zelvoran-board: the board stand-in outside the receiver.
//   zelvoran-board [--speed N] [--scenario FILE] [--link PATH]
//     serves the stream on a pseudo-terminal and prints its path;
//   zelvoran-board --capture FILE --seconds N [--start HH:MM:SS] [--scenario FILE]
//     writes N seconds of the stream to FILE as fast as it can.
#include <unistd.h>

#include <QDateTime>
#include <csignal>
#include <cstdio>
#include <string>

#include "board/pty_board.h"
#include "platform/program_version.h"
#include "platform/system_error.h"

namespace {

volatile bool g_stop = false;

void OnSignal(int) {
  g_stop = true;
}

int Usage(const std::string& message) {
  std::fprintf(stderr,
               "zelvoran-board: %s\nusage: zelvoran-board [--speed N] [--scenario FILE] "
               "[--link PATH]\n       zelvoran-board --capture FILE --seconds N "
               "[--start HH:MM:SS] [--scenario FILE]\n",
               message.c_str());
  return 2;
}

bool ParseClock(const std::string& text, int64_t& ms) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3 || h < 0 || h > 23 || m < 0 ||
      m > 59 || s < 0 || s > 59) {
    return false;
  }
  ms = ((h * 60 + m) * 60 + s) * int64_t{1000};
  return true;
}

int Capture(const std::string& path, long seconds, const zelvoran::board::BoardSetup& setup) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return Usage(zelvoran::LastSystemError("cannot write " + path).Text());
  zelvoran::board::DspProgram board(setup);
  std::vector<uint8_t> line;
  for (long s = 0; s < seconds; ++s) {
    line.clear();
    for (int ms = 0; ms < 1000; ++ms) board.RunMillisecond(line);
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fclose(out) != 0) return Usage("cannot write " + path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (zelvoran::PrintVersionIfAsked(argc, argv, "zelvoran-board")) return 0;
  std::string simEntry = "sim";
  std::string link, capture;
  long seconds = -1;
  zelvoran::board::BoardSetup setup;
  setup.startMs = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--speed" && hasValue) {
      simEntry += std::string(",speed=") + argv[++i];
    } else if (arg == "--link" && hasValue) {
      link = argv[++i];
    } else if (arg == "--capture" && hasValue) {
      capture = argv[++i];
    } else if (arg == "--seconds" && hasValue) {
      seconds = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--start" && hasValue) {
      if (!ParseClock(argv[++i], setup.startMs)) return Usage("the start must be HH:MM:SS");
    } else if (arg == "--scenario" && hasValue) {
      auto scenario = zelvoran::board::LoadScenario(argv[++i]);
      if (const auto* problem = std::get_if<std::string>(&scenario)) return Usage(*problem);
      setup.scenario = std::get<zelvoran::board::Scenario>(std::move(scenario));
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (!capture.empty()) {
    if (seconds <= 0) return Usage("--capture needs --seconds above 0");
    return Capture(capture, seconds, setup);
  }
  const auto options = zelvoran::board::ParseSimOptions(simEntry);
  if (!options) return Usage("the speed must be a number above 0");

  auto board = zelvoran::board::PtyBoard::Open(*options, setup);
  if (!board) return Usage("no pseudo-terminal could be opened");
  if (!link.empty()) {
    ::unlink(link.c_str());
    if (::symlink(board->path().c_str(), link.c_str()) != 0) {
      return Usage(zelvoran::LastSystemError("cannot make the link " + link).Text());
    }
  }
  std::printf("%s\n", board->path().c_str());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  board->Run(-1, &g_stop);
  if (!link.empty()) ::unlink(link.c_str());
  return 0;
}
