// The Ionograms window on a crowded folder: how long it takes to list and show N ionograms
// (20 sounders), and to take in one more, so a season's folder does not freeze the receiver.
//   ionogram_folder_bench [--files N]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "sdr/ionogram_output.h"
#include "windows/ionogram_window.h"

namespace fs = std::filesystem;
using namespace zelvoran;

namespace {

constexpr int kSounders = 20;
constexpr int64_t kStart = 1774015200;  // 2026-03-20 14:00:00 UTC

sdr::Ionogram OneIonogram() {
  sdr::Ionogram g;
  for (int f = 0; f < 46; ++f) g.frequencyHz.push_back(6.0e6 + 50e3 * f);
  for (int d = 0; d < 2000; ++d) g.delayS.push_back(10e-6 * d);
  g.powerDb.assign(g.frequencyHz.size() * g.delayS.size(), 0.0F);
  for (size_t f = 0; f < g.frequencyHz.size(); ++f) g.powerDb[f * g.delayS.size() + 300 + f] = 25;
  return g;
}

std::string Write(const std::string& dir, int64_t start, double chirp, const std::string& name) {
  const sdr::IonogramHeader h{{start, 0}, 300, chirp, 100e3, sdr::Timing::Pps, name};
  std::string error;
  if (!sdr::WriteIonogramOutput(dir, OneIonogram(), h, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return sdr::IonogramFileStem(h) + ".png";
}

double Ms(const QElapsedTimer& t) {
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int files = 5000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--files") == 0) files = std::atoi(argv[i + 1]);
  }
  std::string pattern = (fs::temp_directory_path() / "zelvoran-bench-XXXXXX").string();
  const std::string dir = mkdtemp(pattern.data());
  // One real picture per sounder; the others are links to it under the names of other sweeps.
  for (int s = 0; s < kSounders; ++s) {
    const double chirp = 10.0 + 13.25 * s;
    const std::string first = Write(dir, kStart, chirp, "sounder " + std::to_string(s));
    for (int k = 1; k < files / kSounders; ++k) {
      const sdr::IonogramHeader h{{kStart + 300 * k, 0}, 300, chirp, 100e3, sdr::Timing::Pps, ""};
      fs::create_hard_link(fs::path(dir) / first,
                           fs::path(dir) / (sdr::IonogramFileStem(h) + ".png"));
    }
  }

  QElapsedTimer opening;
  opening.start();
  TIonogramWin window([&dir] { return dir; });
  window.show();  // lists the folder and shows the first sounder's latest
  const double openMs = Ms(opening);

  QElapsedTimer again;
  again.start();
  window.Rescan();
  const double rescanMs = Ms(again);

  Write(dir, kStart + 300 * (files / kSounders), 10.0, "sounder 0");
  QElapsedTimer oneMore;
  oneMore.start();
  window.Rescan();
  const double newMs = Ms(oneMore);

  QElapsedTimer stepping;
  stepping.start();
  for (int i = 0; i < 50; ++i) window.Earlier();
  const double stepMs = Ms(stepping) / 50;

  std::printf("ionograms in the folder      %d (%d sounders)\n", files + 1, kSounders);
  std::printf("window opened and shown      %.1f ms\n", openMs);
  std::printf("folder listed again          %.1f ms\n", rescanMs);
  std::printf("one new ionogram taken in    %.1f ms\n", newMs);
  std::printf("one step back (a picture)    %.1f ms\n", stepMs);
  std::printf("list rows %d, status \"%s\"\n", window.SounderList->rowCount(),
              window.Status->text().toStdString().c_str());
  fs::remove_all(dir);
  return 0;
}
