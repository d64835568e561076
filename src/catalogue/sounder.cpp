// The precision a chirp time's decimals give, and the listener's notation of a schedule.
#include "catalogue/sounder.h"

#include <algorithm>
#include <charconv>

#include "texts/number_text.h"

namespace zelvoran {

int64_t ChirpPrecisionNs(int decimals) {
  int64_t halfUnit = 500'000'000;
  for (int i = 0; i < decimals && halfUnit > 0; ++i) halfUnit /= 10;
  return std::max(halfUnit, kLeastChirpPrecisionNs);
}

std::string ScheduleText(const Sounder& s) {
  // Written with "." whatever the region, as listeners exchange it; to the microsecond.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, Round(s.chirp * 1e6L)).ptr;
  std::string micro(text, end);
  if (micro.size() < 7) micro.insert(0, 7 - micro.size(), '0');
  std::string chirp = micro.substr(0, micro.size() - 6) + "." + micro.substr(micro.size() - 6);
  while (chirp.back() == '0') chirp.pop_back();
  if (chirp.back() == '.') chirp.pop_back();
  return std::to_string(s.period) + ":" + chirp;
}

}  // namespace zelvoran
