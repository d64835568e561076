// The status-byte texts, each table made at its first use.
#include "texts/status_texts.h"

#include <array>

#include "platform/regional.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

using Table = std::array<std::string, 256>;

template <class Text>
Table MakeTable(Text text) {
  Table table;
  for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = text(static_cast<uint8_t>(b));
  return table;
}

}  // namespace

const std::string& LevelText(uint8_t quarterDb) {
  static char separator = 0;
  static Table table;
  if (separator != DecimalSeparator()) {
    separator = DecimalSeparator();
    table = MakeTable([](uint8_t b) { return b == 255 ? "O/L" : FixedText(b / 4.0L, 4, 2); });
  }
  return table[quarterDb];
}

const std::string& PpsLevelText(uint8_t level) {
  static const Table table = MakeTable(
      [](uint8_t b) { return "PPS level=" + std::to_string(Round(b * 100 / 256.0L)) + "%"; });
  return table[level];
}

const std::string& PpsTimingText(uint8_t position) {
  static const Table table = MakeTable(
      [](uint8_t b) { return "PPS timing=" + FixedText(b / 256.0L * 125, 6, 0) + "\u00B5S"; });
  return table[position];
}

}  // namespace zelvoran
