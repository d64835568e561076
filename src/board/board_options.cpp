// zelvoran-board's command line: a served stand-in or a capture.
#include "board/board_options.h"

namespace zelvoran::board {

options::Parsed<BoardOptions> ParseBoardArgs(const std::vector<std::string>& args) {
  BoardOptions o;
  options::CommandLine line("zelvoran-board",
                            "The board stand-in: serves its stream on a pseudo-terminal and "
                            "prints the terminal's path, or writes a capture of it.");
  line.Decimal("--speed", o.sim.speed, kSimSpeeds, "board milliseconds per wall-clock millisecond");
  line.Text("--scenario", o.sim.scenarioFile, "read the sounders from FILE")->type_name("FILE");
  line.TimeOfDay("--start", o.start, "the UTC time the board starts at (now by default)");
  CLI::Option* link =
      line.Text("--link", o.link, "make PATH a link to the pseudo-terminal")->type_name("PATH");
  CLI::Option* capture =
      line.Text("--capture", o.capture, "write the stream to FILE (- for standard output)")
          ->type_name("FILE");
  CLI::Option* seconds = line.Decimal("--seconds", o.seconds, options::kRunSeconds,
                                      "the seconds of stream to capture");
  capture->excludes(link)->excludes("--speed")->needs(seconds);
  seconds->needs(capture);
  if (auto ending = line.Parse(args)) return *ending;
  return o;
}

}  // namespace zelvoran::board
