// A sweep's ionogram into the output directory: STEM.h5 and STEM.png, the stem naming its
// start, period and chirp time.
#pragma once

#include <string>

#include "sdr/ionogram.h"
#include "sdr/ionogram_file.h"

namespace zelvoran::sdr {

// The directory exists and a file can be made in it; else false with `error`.
bool CheckIonogramDirectory(const std::string& dir, std::string& error);

// Writes both files; false with `error` naming the one that failed.
bool WriteIonogramOutput(const std::string& dir, const Ionogram& ionogram,
                         const IonogramHeader& header, std::string& error);

}  // namespace zelvoran::sdr
