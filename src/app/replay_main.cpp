// zelvoran-replay: a captured stream through the receiver without windows.
#include <QCoreApplication>
#include <cstdio>

#include "app/replay.h"

int main(int argc, char** argv) {
  const auto parsed = zelvoran::ParseReplayArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, "zelvoran-replay");
  }
  // The pictures need no GUI application (their digits are the canvas's own) and no plugin:
  // with no plugin folders, Qt's BMP writer is found without a look through the image plugins.
  QCoreApplication::setLibraryPaths({});
  return zelvoran::RunReplay(std::get<zelvoran::ReplayOptions>(parsed), stdout, stderr);
}
