// zelvoran-board: serves the board stand-in's stream on a pseudo-terminal and prints its path.
//   zelvoran-board [--speed N] [--link PATH]
#include <unistd.h>

#include <QDateTime>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/pty_board.h"

namespace {

volatile bool g_stop = false;

void OnSignal(int) {
  g_stop = true;
}

int Usage(const char* message) {
  std::fprintf(stderr, "zelvoran-board: %s\nusage: zelvoran-board [--speed N] [--link PATH]\n",
               message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string simEntry = "sim";
  std::string link;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--speed" && i + 1 < argc) {
      simEntry += std::string(",speed=") + argv[++i];
    } else if (arg == "--link" && i + 1 < argc) {
      link = argv[++i];
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  const auto options = zelvoran::board::ParseSimOptions(simEntry);
  if (!options) return Usage("the speed must be a number above 0");

  zelvoran::board::BoardSetup setup;
  setup.startMs = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  auto board = zelvoran::board::PtyBoard::Open(*options, setup);
  if (!board) return Usage("no pseudo-terminal could be opened");
  if (!link.empty()) {
    ::unlink(link.c_str());
    if (::symlink(board->path().c_str(), link.c_str()) != 0) {
      return Usage(("cannot make the link " + link + ": " + std::strerror(errno)).c_str());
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
