// What the receiver asks of its SDR for ionograms: the folder they go to and the sounders of its
// statistics table to follow, as the text a device is configured with, one item a line:
//   folder=/home/me/.local/state/zelvoran/ionograms
//   sounder=300 12.345678 100000 Inskip
// (period s, chirp time s within the period, rate Hz/s, then the name, which may be empty).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdr/known_sounder.h"

namespace zelvoran::sdr {

struct IonogramOrders {
  std::string folder;
  std::vector<KnownSounder> sounders;
};

std::string IonogramOrdersText(const IonogramOrders& orders);

// The orders in `text`; a line that does not read (a period not above 0, a chirp time outside
// it, a rate not above 0, an unknown key) is left out.
IonogramOrders ParseIonogramOrders(std::string_view text);

// The out= folder of an "sdr" port entry, as the device reads it; empty when it names none (its
// ionograms then go where the receiver's orders say).
std::string EntryIonogramFolder(std::string_view entry);

}  // namespace zelvoran::sdr
