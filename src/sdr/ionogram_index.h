// The ionograms of a folder as the receiver's window lists them: each picture's name read back
// into its start, period and chirp time (the names the ionogram writer gives), gathered by
// sounder, each sounder's oldest first. Names only: no file is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoran::sdr {

struct IonogramName {
  std::string name;       // "20260320-140121-300-12.345678.png"
  int64_t startUnix = 0;  // UTC seconds since 1970 of its first sample, to the second
  double periodS = 0;
  double chirpS = 0;
};

// The picture named so, or nullopt for any other name (the HDF5 file, a half-written
// ".partial", a foreign file).
std::optional<IonogramName> ReadIonogramName(std::string_view name);

struct IonogramSeries {
  double periodS = 0;
  double chirpS = 0;                // the latest ionogram's
  std::vector<IonogramName> files;  // oldest first
};

// The pictures among `names` by sounder, in period then chirp-time order. A sounder's chirp
// time may move a little from sweep to sweep as the table follows it: names within 2 ms of it
// are the same sounder's.
std::vector<IonogramSeries> GatherIonograms(const std::vector<std::string>& names);

}  // namespace zelvoran::sdr
