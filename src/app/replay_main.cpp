// zelvoran-replay: a captured stream through the receiver without windows.
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/problem_report.h"
#include "app/replay.h"
#include "platform/program_version.h"

int main(int argc, char** argv) {
  if (zelvoran::PrintVersionIfAsked(argc, argv, "zelvoran-replay")) return 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The waterfall pictures are drawn with fonts, which need a GUI application, not a screen:
  // the minimal platform with the system's fonts (the same fontconfig fonts as offscreen, so
  // the same pictures) starts without the offscreen platform's display libraries.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
  }
  QGuiApplication app(argc, argv);
  const auto parsed = zelvoran::ParseReplayArgs(args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    zelvoran::ReportProblem(stderr, "zelvoran-replay", *problem);
    return 2;
  }
  return zelvoran::RunReplay(std::get<zelvoran::ReplayOptions>(parsed), stdout, stderr);
}
