// zelvoran-replay: a captured stream through the receiver without windows.
#include <QGuiApplication>
#include <cstdio>

#include "app/replay.h"

int main(int argc, char** argv) {
  const auto parsed = zelvoran::ParseReplayArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, "zelvoran-replay");
  }
  // The waterfall pictures are drawn with fonts, which need a GUI application, not a screen:
  // the minimal platform with the system's fonts (the same fontconfig fonts as offscreen, so
  // the same pictures) starts without the offscreen platform's display libraries.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
  }
  QGuiApplication app(argc, argv);
  return zelvoran::RunReplay(std::get<zelvoran::ReplayOptions>(parsed), stdout, stderr);
}
