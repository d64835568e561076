// An ionogram as a picture: frequency in MHz across, group delay in ms up with the one-way range
// in km on the right, power over the noise in colour with its scale, and a title naming the
// sounder, the date and the UTC.
#pragma once

#include <QImage>
#include <QRect>
#include <string>

#include "sdr/ionogram.h"
#include "sdr/ionogram_file.h"

namespace zelvoran::sdr {

QImage DrawIonogram(const Ionogram& ionogram, const IonogramHeader& header);
// Where the ionogram itself lies in that picture: its lowest frequency left, delay 0 at the bottom.
QRect IonogramPlotArea();

// Writes the picture as PNG to `path` through a temporary name beside it. False with `error`.
bool WriteIonogramPicture(const std::string& path, const Ionogram& ionogram,
                          const IonogramHeader& header, std::string& error);

}  // namespace zelvoran::sdr
