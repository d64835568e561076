// Reading, merging and the user's edits; the user's file is replaced whole, so a crash leaves
// the old file or the new one.
#include "catalogue/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <variant>

#include "catalogue/geo_point.h"
#include "platform/file_replace.h"
#include "platform/small_file.h"

namespace zelvoran {
namespace {

constexpr const char* kUserFileComment =
    "# This station's own sounders: a row here replaces a shipped row of the same name and "
    "period.";

// Far more rows than the world has sounders, and still small enough to read whole.
constexpr size_t kMostCatalogueBytes = 4 * 1024 * 1024;

// A file's text; none for a file that is not there, and the reason for one that cannot be
// read: a FIFO, a device or a folder named as a catalogue is refused without waiting on it.
struct FileRead {
  std::optional<std::string> text;
  std::optional<std::string> problem;
};

FileRead ReadWhole(const std::string& path) {
  SmallFile file = ReadSmallFile(path, kMostCatalogueBytes);
  if (!file.found) return {};
  if (!file.problem.empty()) return {std::nullopt, file.problem};
  return {std::move(file.bytes), std::nullopt};
}

bool SameSchedule(const Sounder& a, const Sounder& b) {
  return a.name == b.name && a.period == b.period;
}

// "300:78.5" or "53.6,-3.1" in its two parts.
std::pair<std::string, std::string> SplitAt(const std::string& text, char mark) {
  const size_t at = text.find(mark);
  if (at == std::string::npos) return {text, ""};
  return {text.substr(0, at), text.substr(at + 1)};
}

FieldValues EntryValues(const SounderEntry& entry) {
  const auto [period, chirp] = SplitAt(entry.schedule, ':');
  const bool degrees = entry.position.find(',') != std::string::npos;
  const auto [lat, lon] =
      degrees ? SplitAt(entry.position, ',') : std::pair<std::string, std::string>{};
  return {{"name", entry.name},
          {"period", period},
          {"chirp", chirp},
          {"schedule", ""},
          {"lat", lat},
          {"lon", lon},
          {"locator", degrees ? "" : entry.position},
          {"operator", entry.operatorName},
          {"source", entry.source},
          {"notes", entry.notes}};
}

}  // namespace

void Catalogue::Load(const std::string& shippedPath, const std::string& userPath) {
  shippedPath_ = shippedPath;
  userPath_ = userPath;
  problems_.clear();
  auto readFile = [this](const std::string& path, CatalogueOrigin origin) {
    if (path.empty()) return CatalogueFile{};
    const FileRead read = ReadWhole(path);
    if (read.problem) {
      problems_.push_back("cannot read the sounder catalogue " + *read.problem);
      CatalogueFile unreadable;
      unreadable.unreadableRecords = true;  // never written over
      return unreadable;
    }
    CatalogueFile file = ParseCatalogue(read.text.value_or(""), origin);
    for (const CsvProblem& p : file.problems) {
      problems_.push_back(path + " line " + std::to_string(p.line) + ": " + p.reason);
    }
    return file;
  };
  // In a portable folder the data files and the settings file stand together: the one
  // sounders.csv there is the listener's own.
  std::error_code ignored;
  const bool oneFile = !shippedPath.empty() && !userPath.empty() &&
                       std::filesystem::weakly_canonical(shippedPath, ignored) ==
                           std::filesystem::weakly_canonical(userPath, ignored);
  shipped_ = readFile(oneFile ? "" : shippedPath, CatalogueOrigin::kShipped);
  user_ = readFile(userPath, CatalogueOrigin::kUser);
  Merge();
}

void Catalogue::Merge() {
  sounders_.clear();
  std::vector<Sounder> users;
  for (const CatalogueRow& row : user_.rows) {
    if (row.sounder) users.push_back(*row.sounder);
  }
  for (const CatalogueRow& row : shipped_.rows) {
    if (!row.sounder) continue;
    const bool replaced = std::any_of(users.begin(), users.end(), [&](const Sounder& u) {
      return SameSchedule(u, *row.sounder);
    });
    if (!replaced) sounders_.push_back(*row.sounder);
  }
  sounders_.insert(sounders_.end(), users.begin(), users.end());
}

std::optional<std::string> Catalogue::PutUserRow(std::optional<int> line,
                                                 const SounderEntry& entry) {
  if (userPath_.empty()) return "there is no user's catalogue to write";
  CatalogueFile edited = user_;
  auto row = std::find_if(edited.rows.begin(), edited.rows.end(),
                          [&](const CatalogueRow& r) { return line && r.record.line == *line; });
  if (line && row == edited.rows.end()) return "that row is no longer in " + userPath_;
  CsvRecord record =
      WithFields(edited, row == edited.rows.end() ? CsvRecord{} : row->record, EntryValues(entry));
  if (!entry.position.empty() && !ParsePosition(entry.position)) {
    return "\"" + entry.position + "\" is not a locator or lat,lon";
  }
  auto sounder = ReadSounder(edited, record, CatalogueOrigin::kUser);
  if (const auto* problem = std::get_if<std::string>(&sounder)) return *problem;
  if (row == edited.rows.end()) {
    edited.rows.push_back({std::move(record), std::get<Sounder>(sounder)});
  } else {
    row->record = std::move(record);
  }
  return WriteUser(std::move(edited));
}

std::optional<std::string> Catalogue::DeleteUserRow(int line) {
  CatalogueFile edited = user_;
  auto row = std::find_if(edited.rows.begin(), edited.rows.end(),
                          [&](const CatalogueRow& r) { return r.record.line == line; });
  if (row == edited.rows.end()) return "that row is no longer in " + userPath_;
  // Its comments stay, with the row that follows or at the end.
  auto& keep = row + 1 == edited.rows.end() ? edited.trailing : (row + 1)->record.comments;
  keep.insert(keep.begin(), row->record.comments.begin(), row->record.comments.end());
  edited.rows.erase(row);
  return WriteUser(std::move(edited));
}

std::optional<std::string> Catalogue::WriteUser(CatalogueFile edited) {
  // A record that could not be read as CSV would be lost by writing the file back.
  if (edited.unreadableRecords) {
    return userPath_ + " cannot be read whole; mend it first";
  }
  if (edited.header.comments.empty() && user_.rows.empty()) {
    edited.header.comments.push_back(kUserFileComment);
  }
  const std::string text = CatalogueText(edited);
  // Installed, the user's folder is made with the first file written into it.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(userPath_).parent_path(), ignored);
  if (auto problem = ReplaceFile(userPath_, text)) return *problem;
  user_ = ParseCatalogue(text, CatalogueOrigin::kUser);
  Merge();
  return std::nullopt;
}

}  // namespace zelvoran
