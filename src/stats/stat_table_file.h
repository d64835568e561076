// The statistics table kept across a restart, as a text file of one line per row.
#pragma once

#include <optional>
#include <string>

#include "stats/stat_table.h"

namespace zelvoran {

// The file's text for the table as it stands.
std::string StatTableFile(const StatTable& table);

// Gives `table` the rows of `text`; rows that do not read are left out. False, and the table
// as it was, when the text is not such a file (`problem` then says why).
bool RestoreStatTable(StatTable& table, const std::string& text, std::string& problem);

}  // namespace zelvoran
