// zelvoran-replay: a captured stream through the receiver without windows.
#include <cstdio>

#include "app/replay.h"

int main(int argc, char** argv) {
  const auto parsed = zelvoran::ParseReplayArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, "zelvoran-replay");
  }
  // No Qt application: the pictures are drawn in the canvas's own digits and written as BMP
  // files without the image library.
  return zelvoran::RunReplay(std::get<zelvoran::ReplayOptions>(parsed), stdout, stderr);
}
