// Fuzzes a serial GPS's bytes: cut into sentences in pieces the input chooses, each sentence's
// time read, and the times paired with edges. A sentence that names a second names one of
// the day, and the pieces make the same sentences as the whole.
#include <string>
#include <vector>

#include "dsp/edge_labels.h"
#include "dsp/nmea_lines.h"
#include "dsp/nmea_sentence.h"

namespace {

using namespace zelvoran::dsp;

std::vector<std::string> Sentences(const uint8_t* data, size_t size, size_t piece) {
  NmeaLines lines;
  std::vector<std::string> found;
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = std::min(piece, size - at);
    lines.Feed(data + at, n, static_cast<double>(at),
               [&](std::string_view sentence, double) { found.emplace_back(sentence); });
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 16;
  const std::vector<std::string> whole = Sentences(data + 1, size - 1, size);
  if (Sentences(data + 1, size - 1, piece) != whole) __builtin_trap();
  EdgeLabels labels;
  double clock = 1e9;
  for (const std::string& sentence : whole) {
    if (sentence.size() > NmeaLines::kLongest) __builtin_trap();
    const auto time = ParseNmeaTime(sentence);
    clock += 0.25;
    if (!time) continue;
    if (time->secondOfDay < 0 || time->secondOfDay >= 86400) __builtin_trap();
    if (time->kind == NmeaTime::Kind::Zda && time->fixValid) __builtin_trap();
    if (time->fixValid) {
      labels.Heard(clock, time->secondOfDay);
    } else {
      labels.Lost();
    }
    const int32_t second = labels.SecondOfEdge(clock + 0.5);
    if (second < -1 || second >= 86400) __builtin_trap();
  }
  return 0;
}
