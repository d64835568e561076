// One catalogue file: its header, its rows as written (bad ones too, so that nothing is lost
// when the receiver writes the user's file back), and the sounders of the good rows.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "catalogue/csv_file.h"
#include "catalogue/sounder.h"

namespace zelvoran {

// The columns a new file is written with, in this order.
inline constexpr const char* kCatalogueColumns[] = {"name",     "period",   "chirp",   "rate",
                                                    "lat",      "lon",      "locator", "start_mhz",
                                                    "stop_mhz", "operator", "source",  "notes"};

struct CatalogueRow {
  CsvRecord record;                // the fields in the header's order
  std::optional<Sounder> sounder;  // empty for a bad row
};

struct CatalogueFile {
  CsvRecord header;  // column names; with no header row, the new-file columns
  std::vector<CatalogueRow> rows;
  std::vector<std::string> trailing;  // comment lines after the last row
  std::vector<CsvProblem> problems;   // bad records and rows, in line order
  bool unreadableRecords = false;     // some lines could not be read as CSV at all
};

// Reads a catalogue text; each row becomes a sounder of `origin` or a problem.
CatalogueFile ParseCatalogue(const std::string& text, CatalogueOrigin origin);

// The text of the file, rows as they stand (an edited row's fields are rewritten).
std::string CatalogueText(const CatalogueFile& file);

using FieldValues = std::vector<std::pair<std::string, std::string>>;  // column, text

// `record` with the named fields set, adding to the file's header the columns it lacks;
// its other fields (the extra columns a listener keeps) stay.
CsvRecord WithFields(CatalogueFile& file, CsvRecord record, const FieldValues& values);

// The sounder a record of the file stands for, or why it is not one.
std::variant<Sounder, std::string> ReadSounder(const CatalogueFile& file, const CsvRecord& record,
                                               CatalogueOrigin origin);

}  // namespace zelvoran
