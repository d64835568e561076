#include "windows/ionograms_awaited.h"

#include "timing/period_analysis.h"

namespace zelvoran {

QString IonogramsAwaitedText(bool sdrPort, size_t followed) {
  if (!sdrPort) return QStringLiteral("only an SDR port makes them");
  if (followed == 0) {
    return QStringLiteral(
               "no sounder in the statistics table (a row needs two of its chirps a whole "
               "number of periods and at least %1 s apart)")
        .arg(static_cast<int>(kLeastChirpDistance));
  }
  if (followed == 1) {
    return QStringLiteral(
        "1 sounder of the statistics table followed, written from its next sweep across the "
        "band");
  }
  return QStringLiteral(
             "%1 sounders of the statistics table followed, each written from its next sweep "
             "across the band")
      .arg(followed);
}

}  // namespace zelvoran
