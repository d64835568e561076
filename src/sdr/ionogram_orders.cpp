// Numbers through to_chars/from_chars: the same text under any regional setting, and a chirp
// time back to the last bit it was sent with.
#include "sdr/ionogram_orders.h"

#include <charconv>
#include <cmath>

#include "options/entry_items.h"

namespace zelvoran::sdr {
namespace {

constexpr std::string_view kFolderKey = "folder=";
constexpr std::string_view kSounderKey = "sounder=";

void AppendNumber(std::string& out, double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

// A name stays on its line.
std::string OneLine(const std::string& name) {
  std::string line = name;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

bool ReadNumber(std::string_view& text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec != std::errc() || !std::isfinite(value)) return false;
  text.remove_prefix(static_cast<size_t>(read.ptr - text.data()));
  return text.empty() || text.front() == ' ';
}

bool ReadSounder(std::string_view text, KnownSounder& s) {
  if (!ReadNumber(text, s.periodS) || !ReadNumber(text, s.chirpS) ||
      !ReadNumber(text, s.rateHzPerS)) {
    return false;
  }
  if (!text.empty()) text.remove_prefix(1);
  s.name = text;
  return s.periodS > 0 && s.chirpS >= 0 && s.chirpS < s.periodS && s.rateHzPerS > 0;
}

}  // namespace

std::string EntryIonogramFolder(std::string_view entry) {
  options::EntryItems items(entry, "sdr");
  options::EntryItem item;
  while (items.Next(item)) {
    if (item.key == "device") break;  // SoapySDR's arguments take the rest of the entry
    if (item.key == "out" && item.keyed) return std::string(item.value);
  }
  return {};
}

std::string IonogramOrdersText(const IonogramOrders& orders) {
  std::string text;
  text.append(kFolderKey).append(OneLine(orders.folder)).append("\n");
  for (const KnownSounder& s : orders.sounders) {
    text.append(kSounderKey);
    AppendNumber(text, s.periodS);
    text.append(" ");
    AppendNumber(text, s.chirpS);
    text.append(" ");
    AppendNumber(text, s.rateHzPerS);
    text.append(" ").append(OneLine(s.name)).append("\n");
  }
  return text;
}

IonogramOrders ParseIonogramOrders(std::string_view text) {
  IonogramOrders orders;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.substr(0, kFolderKey.size()) == kFolderKey) {
      orders.folder = line.substr(kFolderKey.size());
    } else if (line.substr(0, kSounderKey.size()) == kSounderKey) {
      KnownSounder s;
      if (ReadSounder(line.substr(kSounderKey.size()), s)) orders.sounders.push_back(std::move(s));
    }
  }
  return orders;
}

}  // namespace zelvoran::sdr
