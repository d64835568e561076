// The reading is libcsv's, in strict mode; lines are fed one at a time so that comments can be
// told from a line inside a quoted field and every record knows the line it starts on.
#include "catalogue/csv_file.h"

#include <csv.h>

#include <algorithm>
#include <string_view>

namespace zelvoran {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of the text, each with its line end.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool Blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// What libcsv's callbacks build while one stretch of lines is parsed.
struct Collector {
  CsvText& out;
  std::vector<std::string> comments;
  std::vector<std::string> fields;
  int startLine = 0;
  bool inRecord = false;
};

void EndField(void* text, size_t length, void* data) {
  auto& c = *static_cast<Collector*>(data);
  c.fields.emplace_back(static_cast<const char*>(text), length);
}

void EndRecord(int, void* data) {
  auto& c = *static_cast<Collector*>(data);
  c.inRecord = false;
  const bool empty =
      std::all_of(c.fields.begin(), c.fields.end(), [](const auto& f) { return f.empty(); });
  if (!empty) {
    c.out.records.push_back({c.startLine, std::move(c.comments), std::move(c.fields)});
    c.comments.clear();
  }
  c.fields.clear();
}

// A parser that frees itself.
class Parser {
 public:
  Parser() { csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI); }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  bool Feed(std::string_view text, Collector& c) {
    return csv_parse(&parser_, text.data(), text.size(), EndField, EndRecord, &c) == text.size();
  }
  bool Finish(Collector& c) { return csv_fini(&parser_, EndField, EndRecord, &c) == 0; }

 private:
  csv_parser parser_{};
};

// Parses from line index `first` to the end, or to a broken record: then it is reported and
// the index to go on from, the line after the record's first, is returned.
size_t ParseFrom(const std::vector<std::string_view>& lines, size_t first, Collector& c) {
  Parser parser;
  c.inRecord = false;
  c.fields.clear();
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (!c.inRecord) {
      if (line.front() == '#') {
        c.comments.emplace_back(WithoutLineEnd(line));
        continue;
      }
      if (Blank(line)) continue;
      c.inRecord = true;
      c.startLine = static_cast<int>(i) + 1;
    }
    if (!parser.Feed(line, c)) {
      c.out.problems.push_back({c.startLine,
                                "a quoted field is not closed or a quote stands "
                                "inside a field that is not quoted"});
      return static_cast<size_t>(c.startLine);
    }
  }
  if (!parser.Finish(c)) {
    c.out.problems.push_back({c.startLine, "a quoted field is not closed"});
    return static_cast<size_t>(c.startLine);
  }
  return lines.size();
}

bool NeedsQuotes(const std::string& field) {
  if (field.empty()) return false;
  return field.find_first_of(",\"\r\n") != std::string::npos || field.front() == '#' ||
         field.front() == ' ' || field.back() == ' ' || field.front() == '\t' ||
         field.back() == '\t';
}

std::string Quoted(const std::string& field) {
  std::string out(csv_write(nullptr, 0, field.data(), field.size()), '\0');
  csv_write(out.data(), out.size(), field.data(), field.size());
  return out;
}

}  // namespace

CsvText ReadCsv(const std::string& text) {
  std::string_view body = text;
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string_view> lines = SplitLines(body);
  CsvText out;
  Collector collector{out, {}, {}, 0, false};
  for (size_t next = 0; next < lines.size();) next = ParseFrom(lines, next, collector);
  out.trailing = std::move(collector.comments);
  return out;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += NeedsQuotes(fields[i]) ? Quoted(fields[i]) : fields[i];
  }
  return line + "\r\n";
}

}  // namespace zelvoran
