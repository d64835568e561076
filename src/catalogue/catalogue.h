// The sounders the receiver knows: the shipped file (read only) and the user's, whose rows
// replace shipped rows of the same name and period. Reading a file never stops the receiver:
// what is wrong with it comes back as lines to tell the user, and the good rows are used.
//
//   Catalogue catalogue;
//   catalogue.Load("/usr/share/zelvoran/sounders.csv", "~/.config/zelvoran/sounders.csv");
//   for (const std::string& line : catalogue.Problems()) std::fputs(line.c_str(), stderr);
//   for (const Sounder& s : catalogue.Sounders()) ...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/sounder.h"

namespace zelvoran {

inline constexpr const char* kCatalogueFileName = "sounders.csv";

// A row as the user types it in the Sounders window.
struct SounderEntry {
  std::string name;
  std::string schedule;  // "300:78.5"
  std::string position;  // a locator, "lat,lon" or empty
  std::string operatorName;
  std::string source;
  std::string notes;
};

class Catalogue {
 public:
  // Reads both files; an empty path names no file, and a file that is not there (the user's
  // before the first row is written) is no fault. For one file alone, give it as the shipped
  // one. Both paths naming one file (a portable folder) make it the user's.
  void Load(const std::string& shippedPath, const std::string& userPath);

  // The shipped rows the user's do not replace, then the user's, each in file order.
  const std::vector<Sounder>& Sounders() const { return sounders_; }
  // "FILE line N: reason" for each bad row, "cannot read FILE: reason" for a file.
  const std::vector<std::string>& Problems() const { return problems_; }
  const std::string& ShippedPath() const { return shippedPath_; }
  const std::string& UserPath() const { return userPath_; }

  // A user's row written (a new one when `line` is empty, else the one on that line) and the
  // file replaced at once. The reason when refused; the file and the rows stay as they were.
  std::optional<std::string> PutUserRow(std::optional<int> line, const SounderEntry& entry);
  std::optional<std::string> DeleteUserRow(int line);

 private:
  std::optional<std::string> WriteUser(CatalogueFile edited);
  void Merge();

  std::string shippedPath_;
  std::string userPath_;
  CatalogueFile shipped_;
  CatalogueFile user_;
  std::vector<std::string> problems_;
  std::vector<Sounder> sounders_;
};

}  // namespace zelvoran
