// Why the Ionograms window has nothing to show yet, in the listener's words. Only an SDR port
// makes ionograms. A sounder is followed once the period analysis has put it in the statistics
// table, which takes two of its chirps a whole number of periods and at least a minute apart (so
// the third chirp of a sounder repeating every 30 s), and its first ionogram is of the next sweep
// that crosses the band after that.
#pragma once

#include <QString>
#include <cstddef>

namespace zelvoran {

// `followed`: the sounders of the statistics table the SDR is told to follow.
QString IonogramsAwaitedText(bool sdrPort, size_t followed);

}  // namespace zelvoran
