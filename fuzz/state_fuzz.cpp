// Fuzzes the files a restart reads back: the statistics table and a waterfall picture. Any
// bytes are read without harm; what was taken is written again and reads back the same, and a
// picture taken can be moved on over any gap.
#include <QBuffer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/waterfall_ageing.h"
#include "display/waterfall_picture_file.h"
#include "stats/stat_table_file.h"
#include "texts/receiver_settings.h"
#include "timing/time_base_state.h"

namespace {

using namespace zelvoran;

struct Quiet : StatTableObserver, WaterfallObserver {
  void SetStatCaption(const std::string&) override {}
  void StatCellsChanged() override {}
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string&) override {}
};

void Table(const std::string& text) {
  Quiet quiet;
  StatTable table(quiet);
  std::string problem;
  if (!RestoreStatTable(table, text, problem)) return;
  const std::string written = StatTableFile(table);
  StatTable again(quiet);
  if (!RestoreStatTable(again, written, problem) || StatTableFile(again) != written) {
    __builtin_trap();
  }
}

bool SamePixels(const Waterfall& a, const Waterfall& b) {
  constexpr size_t kPixels = size_t{kWaterfallWidth} * kWaterfallHeight;
  return std::equal(a.pixels(), a.pixels() + kPixels, b.pixels());
}

void Picture(const QByteArray& bytes, uint8_t gapHours) {
  Quiet quiet;
  ReceiverSettings settings;
  settings.Periods = {300, 450, 1800};
  TimeBaseState time;
  Waterfall w(settings, time, quiet, 0);
  w.Reset();
  std::string problem;
  const auto written = RestoreWaterfallPicture(w, bytes, problem);
  if (!written) return;
  Waterfall again(settings, time, quiet, 1);
  if (!RestoreWaterfallPicture(again, WaterfallPictureFile(w, *written), problem) ||
      !SamePixels(again, w) || again.Column != w.Column) {
    __builtin_trap();
  }
  w.PeriodIndex = gapHours % 3;
  w.ChirpMs = 5000;
  AgeWaterfall(w, *written, *written + int64_t{gapHours} * 3'600'000, gapHours * 1000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A picture file is read and written through Qt's image formats, which want a GUI
  // application, not a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  if (data[0] % 2 == 0) {
    Table(std::string(bytes, size - 1));
  } else {
    Picture(QByteArray(bytes, static_cast<qsizetype>(size - 1)), data[0] / 2);
  }
  return 0;
}
