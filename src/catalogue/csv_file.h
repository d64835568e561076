// A CSV text (RFC 4180) read into records that remember their line, with the comment lines
// ("#" at the start of a line outside a quoted field) kept in place, so that a file the
// receiver writes back keeps every word its owner wrote.
#pragma once

#include <string>
#include <vector>

namespace zelvoran {

struct CsvRecord {
  int line = 0;                       // where the record starts, counting every line from 1
  std::vector<std::string> comments;  // the comment lines just before it, as written
  std::vector<std::string> fields;
};

struct CsvProblem {
  int line = 0;
  std::string reason;
};

struct CsvText {
  std::vector<CsvRecord> records;     // the first is the header
  std::vector<std::string> trailing;  // comment lines after the last record
  std::vector<CsvProblem> problems;   // records that could not be read, skipped
};

// Reads the text; a record with broken quoting is reported and reading goes on at the line
// after the one it started on.
CsvText ReadCsv(const std::string& text);

// One record as a line ending in CR LF; a field is quoted only when it must be.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace zelvoran
