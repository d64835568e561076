// Fields are separated by tabs; the chirp time within the period is a whole number of
// nanoseconds, so the text is the same on every machine and reads back within a nanosecond.
#include "stats/stat_table_file.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr std::string_view kHeader = "zelvoran statistics 1";
constexpr std::string_view kStart = "start\t";
constexpr std::string_view kRow = "row\t";
constexpr size_t kTimeTextBytes = 5;  // "HH:MM"
constexpr size_t kMostStartBytes = 64;
constexpr long double kNsPerSecond = 1e9L;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(line);
  return fields;
}

template <class Number>
std::optional<Number> WholeNumber(std::string_view text) {
  Number value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool IsTimeText(std::string_view text) {
  if (text.size() > kTimeTextBytes) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == ':')) return false;
  }
  return true;
}

// "row  PERIOD  PHASE-NS  COUNT  FIRST  LAST".
std::optional<StatRecord> RecordOf(std::string_view fields) {
  const auto f = Fields(fields);
  if (f.size() != 5) return std::nullopt;
  const auto period = WholeNumber<uint16_t>(f[0]);
  const auto phaseNs = WholeNumber<int64_t>(f[1]);
  const auto count = WholeNumber<uint16_t>(f[2]);
  if (!period || *period == 0 || !phaseNs || *phaseNs < 0 || !count) return std::nullopt;
  if (*phaseNs >= int64_t{*period} * 1'000'000'000) return std::nullopt;
  if (!IsTimeText(f[3]) || !IsTimeText(f[4])) return std::nullopt;
  return StatRecord{{*period, *count, static_cast<long double>(*phaseNs) / kNsPerSecond},
                    std::string(f[3]),
                    std::string(f[4])};
}

}  // namespace

std::string StatTableFile(const StatTable& table) {
  std::string text = std::string(kHeader) + "\n";
  text += std::string(kStart) + table.StatStartText() + "\n";
  for (const StatRecord& r : table.Records()) {
    text += std::string(kRow) + std::to_string(r.row.Period) + "\t" +
            std::to_string(Round(r.row.Phase * kNsPerSecond)) + "\t" + std::to_string(r.row.Count) +
            "\t" + r.first + "\t" + r.last + "\n";
  }
  return text;
}

bool RestoreStatTable(StatTable& table, const std::string& text, std::string& problem) {
  std::string_view rest = text;
  auto nextLine = [&rest] {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
  };
  if (nextLine() != kHeader) {
    problem = "not a statistics table of this program";
    return false;
  }
  const std::string_view start = nextLine();
  if (start.substr(0, kStart.size()) != kStart) {
    problem = "no start time";
    return false;
  }
  std::vector<StatRecord> records;
  while (!rest.empty() && records.size() < kStatRows) {
    const std::string_view line = nextLine();
    if (line.substr(0, kRow.size()) != kRow) continue;
    if (auto record = RecordOf(line.substr(kRow.size()))) records.push_back(std::move(*record));
  }
  table.Restore(std::string(start.substr(kStart.size(), kMostStartBytes)), std::move(records));
  return true;
}

}  // namespace zelvoran
