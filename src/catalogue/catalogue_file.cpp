// Columns are found by their header names, in any order and any case; a row's fault is
// named with the column and the text that is wrong.
#include "catalogue/catalogue_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "catalogue/decimal_text.h"

namespace zelvoran {
namespace {

constexpr uint32_t kLongestPeriod = 65535;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<size_t> ColumnIndex(const CsvRecord& header, std::string_view column) {
  for (size_t i = 0; i < header.fields.size(); ++i) {
    if (Lower(Trimmed(header.fields[i])) == column) return i;
  }
  return std::nullopt;
}

// Reads the fields of one record by column name.
class RowFields {
 public:
  RowFields(const CsvRecord& header, const CsvRecord& record) : header_(header), record_(record) {}
  std::string_view operator()(std::string_view column) const {
    const auto i = ColumnIndex(header_, column);
    if (!i || *i >= record_.fields.size()) return {};
    return Trimmed(record_.fields[*i]);
  }

 private:
  const CsvRecord& header_;
  const CsvRecord& record_;
};

std::string Quote(std::string_view column, std::string_view text) {
  return std::string(column) + " \"" + std::string(text) + "\"";
}

std::optional<uint16_t> WholePeriod(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kLongestPeriod) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

// Period and chirp from their columns, or from "PERIOD:CHIRP" in `schedule` when both are empty.
std::variant<Sounder, std::string> ReadSchedule(const RowFields& field, Sounder s) {
  std::string_view period = field("period");
  std::string_view chirp = field("chirp");
  if (period.empty() && chirp.empty() && !field("schedule").empty()) {
    const std::string_view schedule = field("schedule");
    const size_t colon = schedule.find(':');
    if (colon == std::string_view::npos)
      return Quote("schedule", schedule) + " is not PERIOD:CHIRP";
    period = Trimmed(schedule.substr(0, colon));
    chirp = Trimmed(schedule.substr(colon + 1));
  }
  if (period.empty()) return "no period";
  if (chirp.empty()) return "no chirp time";
  const auto p = WholePeriod(period);
  if (!p) return Quote("period", period) + " is not a whole number of seconds from 1 to 65535";
  const auto c = DecimalSeconds(chirp);
  if (!c) return Quote("chirp", chirp) + " is not a decimal number of seconds";
  if (!(*c >= 0 && *c < *p)) {
    return Quote("chirp", chirp) + " is not from 0 to below the period " + std::string(period);
  }
  s.period = *p;
  s.chirp = *c;
  s.chirpText = chirp;
  s.precisionNs = ChirpPrecisionNs(DecimalPlaces(chirp));
  return s;
}

// The place from lat and lon, or else from the locator; a bad locator is a fault even then.
std::optional<std::string> ReadPlace(const RowFields& field, Sounder& s) {
  const std::string_view lat = field("lat");
  const std::string_view lon = field("lon");
  const std::string_view locator = field("locator");
  std::optional<GeoPoint> fromLocator;
  if (!locator.empty()) {
    fromLocator = LocatorPoint(locator);
    if (!fromLocator) return Quote("locator", locator) + " is not a locator of 4 to 10 characters";
  }
  if (lat.empty() != lon.empty()) return lat.empty() ? "lon without lat" : "lat without lon";
  if (lat.empty()) {
    s.position = fromLocator;
    s.positionText = locator;
    return std::nullopt;
  }
  s.positionText = std::string(lat) + "," + std::string(lon);
  const auto la = DecimalNumber(lat);
  const auto lo = DecimalNumber(lon);
  s.position = la && lo ? DegreesPoint(*la, *lo) : std::nullopt;
  if (!s.position) return Quote("lat", lat) + " and " + Quote("lon", lon) + " are not degrees";
  return std::nullopt;
}

std::optional<std::string> ReadNumbers(const RowFields& field, Sounder& s) {
  if (const std::string_view rate = field("rate"); !rate.empty()) {
    const auto r = DecimalNumber(rate);
    if (!r || !(*r > 0)) return Quote("rate", rate) + " is not a positive number of Hz per second";
    s.rate = *r;
  }
  for (auto [column, into] : {std::pair{"start_mhz", &s.startMhz}, {"stop_mhz", &s.stopMhz}}) {
    const std::string_view text = field(column);
    if (text.empty()) continue;
    *into = DecimalNumber(text);
    if (!*into || !(**into >= 0)) return Quote(column, text) + " is not a frequency in MHz";
  }
  return std::nullopt;
}

}  // namespace

std::variant<Sounder, std::string> ReadSounder(const CatalogueFile& file, const CsvRecord& record,
                                               CatalogueOrigin origin) {
  const RowFields field(file.header, record);
  Sounder s;
  s.name = field("name");
  if (s.name.empty()) return "no name";
  s.operatorName = field("operator");
  s.source = field("source");
  s.notes = field("notes");
  s.origin = origin;
  s.line = record.line;
  auto scheduled = ReadSchedule(field, std::move(s));
  if (auto* problem = std::get_if<std::string>(&scheduled)) return *problem;
  Sounder& sounder = std::get<Sounder>(scheduled);
  if (auto problem = ReadPlace(field, sounder)) return *problem;
  if (auto problem = ReadNumbers(field, sounder)) return *problem;
  return sounder;
}

CatalogueFile ParseCatalogue(const std::string& text, CatalogueOrigin origin) {
  CsvText csv = ReadCsv(text);
  CatalogueFile file;
  file.problems = std::move(csv.problems);
  file.unreadableRecords = !file.problems.empty();
  file.trailing = std::move(csv.trailing);
  if (csv.records.empty()) {
    file.header.fields.assign(std::begin(kCatalogueColumns), std::end(kCatalogueColumns));
    file.header.comments = std::move(file.trailing);
    file.trailing.clear();
    return file;
  }
  file.header = std::move(csv.records.front());
  const bool scheduled = ColumnIndex(file.header, "schedule").has_value();
  const bool timed = ColumnIndex(file.header, "period") && ColumnIndex(file.header, "chirp");
  std::optional<std::string> headerProblem;
  if (!ColumnIndex(file.header, "name")) {
    headerProblem = "the header has no name column";
  } else if (!scheduled && !timed) {
    headerProblem = "the header has neither period and chirp columns nor a schedule column";
  }
  if (headerProblem) file.problems.push_back({file.header.line, *headerProblem});
  for (size_t i = 1; i < csv.records.size(); ++i) {
    CatalogueRow row{std::move(csv.records[i]), std::nullopt};
    if (!headerProblem) {
      auto read = ReadSounder(file, row.record, origin);
      if (auto* problem = std::get_if<std::string>(&read)) {
        file.problems.push_back({row.record.line, *problem});
      } else {
        row.sounder = std::get<Sounder>(std::move(read));
      }
    }
    file.rows.push_back(std::move(row));
  }
  std::stable_sort(file.problems.begin(), file.problems.end(),
                   [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
  return file;
}

std::string CatalogueText(const CatalogueFile& file) {
  std::string text;
  auto comments = [&text](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text += line + "\r\n";
  };
  comments(file.header.comments);
  text += CsvLine(file.header.fields);
  for (const CatalogueRow& row : file.rows) {
    comments(row.record.comments);
    text += CsvLine(row.record.fields);
  }
  comments(file.trailing);
  return text;
}

CsvRecord WithFields(CatalogueFile& file, CsvRecord record, const FieldValues& values) {
  for (const auto& [column, text] : values) {
    auto i = ColumnIndex(file.header, column);
    if (!i) {
      if (text.empty()) continue;
      file.header.fields.push_back(column);
      i = file.header.fields.size() - 1;
    }
    if (record.fields.size() <= *i) record.fields.resize(*i + 1);
    record.fields[*i] = text;
  }
  return record;
}

}  // namespace zelvoran
