// A picture or a table that has not changed is not written again: an idle station's disk is
// left alone, and the time a picture was written stays the time it was last current.
#include "app/state_folder.h"

#include <filesystem>
#include <system_error>

#include "display/waterfall_ageing.h"
#include "display/waterfall_picture_file.h"
#include "link/protocol.h"
#include "platform/file_replace.h"
#include "platform/small_file.h"
#include "stats/stat_table_file.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr size_t kMostPictureBytes = 4 * 1024 * 1024;
constexpr size_t kMostTableBytes = 1024 * 1024;

// How far the chirp-time scale the waterfalls capture on runs behind UTC.
int64_t ScaleLagMs(const ReceiverState& s) {
  return Round(s.RxDelay * 1000) + s.UsbFrequency + kRawDelayMs;
}

std::optional<std::string> Write(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return ReplaceFile(path, bytes);
}

}  // namespace

StateFolder::StateFolder(std::string folder) : folder_(std::move(folder)) {}

std::string StateFolder::PictureFile(int index) const {
  return folder_ + "waterfall" + std::to_string(index + 1) + ".png";
}

std::string StateFolder::TableFile() const {
  return folder_ + "statistics.txt";
}

StateFolder::Kept StateFolder::KeptOf(const Waterfall& w) {
  return Kept{w.picture(), w.Column, w.LastHour, w.nextLabel()};
}

std::vector<std::string> StateFolder::Restore(Receiver& receiver, int64_t nowUtcMs) {
  std::vector<std::string> problems;
  for (int i = 0; i < kWaterfalls; ++i) {
    RemoveStaleReplacement(PictureFile(i));
    Waterfall& w = receiver.waterfall(i);
    const SmallFile file = ReadSmallFile(PictureFile(i), kMostPictureBytes);
    std::string problem = file.problem;
    // Without a file there is nothing to keep until the picture changes.
    if (!file.found) pictures_[static_cast<size_t>(i)] = KeptOf(w);
    if (file.found && problem.empty()) {
      const QByteArray bytes(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
      if (const auto written = RestoreWaterfallPicture(w, bytes, problem)) {
        pictures_[static_cast<size_t>(i)] = KeptOf(w);
        AgeWaterfall(w, *written, nowUtcMs, ScaleLagMs(receiver.state()));
      } else {
        problem = PictureFile(i) + ": " + problem;
      }
    }
    if (!problem.empty()) problems.push_back(problem);
  }
  RemoveStaleReplacement(TableFile());
  const SmallFile file = ReadSmallFile(TableFile(), kMostTableBytes);
  std::string problem = file.problem;
  if (!file.found) table_ = StatTableFile(receiver.stats());
  if (file.found && problem.empty()) {
    if (RestoreStatTable(receiver.stats(), file.bytes, problem)) {
      table_ = file.bytes;
    } else {
      problem = TableFile() + ": " + problem;
    }
  }
  if (!problem.empty()) problems.push_back(problem);
  return problems;
}

std::vector<std::string> StateFolder::Keep(const Receiver& receiver, int64_t nowUtcMs) {
  std::vector<std::string> problems;
  for (int i = 0; i < kWaterfalls; ++i) {
    const Waterfall& w = receiver.waterfall(i);
    Kept now = KeptOf(w);
    auto& kept = pictures_[static_cast<size_t>(i)];
    if (now == kept) continue;
    const QByteArray bytes = WaterfallPictureFile(w, nowUtcMs);
    const auto error = Write(
        PictureFile(i), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!error) kept = std::move(now);
    Told(problems, static_cast<size_t>(i), error);
  }
  std::string table = StatTableFile(receiver.stats());
  if (table != table_) {
    const auto error = Write(TableFile(), table);
    if (!error) table_ = std::move(table);
    Told(problems, kWaterfalls, error);
  }
  return problems;
}

void StateFolder::Told(std::vector<std::string>& problems, size_t file,
                       std::optional<std::string> error) {
  std::string& last = lastProblem_[file];
  if (!error) {
    last.clear();
    return;
  }
  if (*error != last) problems.push_back("Cannot keep " + *error);
  last = *error;
}

}  // namespace zelvoran
