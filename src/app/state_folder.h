// What outlives a run besides the settings: the eight waterfall pictures and the statistics
// table, each a file of its own in the state folder, replaced whole when it changed. A restart
// reads them back, the pictures moved on over the time the receiver was not running.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/receiver.h"

namespace zelvoran {

// Written at least this often while running, and at shutdown: a power cut loses no more.
inline constexpr int kStateKeepSeconds = 30;

class StateFolder {
 public:
  // `folder` with its trailing "/"; made at the first write.
  explicit StateFolder(std::string folder);

  // The pictures and the table as the last run left them, at `nowUtcMs` (ms since 1970, UTC),
  // once the waterfalls' choices are read. Removes what writes cut short left behind. The
  // problems, one line each, of files that are there but do not read.
  std::vector<std::string> Restore(Receiver& receiver, int64_t nowUtcMs);

  // Writes each picture and the table that changed since they were last read or written (or,
  // where there was no file to read, since the start). The
  // problems of the writes that failed, each told once until the write works again.
  std::vector<std::string> Keep(const Receiver& receiver, int64_t nowUtcMs);

  std::string PictureFile(int index) const;
  std::string TableFile() const;

 private:
  // What a picture file was last written from: the picture and where its capture stood.
  struct Kept {
    QImage picture;
    long double column = -1;
    int16_t lastHour = -1;
    std::string nextLabel;
    bool operator==(const Kept&) const = default;
  };
  static Kept KeptOf(const Waterfall& w);
  void Told(std::vector<std::string>& problems, size_t file, std::optional<std::string> error);

  std::string folder_;
  std::array<Kept, kWaterfalls> pictures_{};
  std::string table_;
  std::array<std::string, kWaterfalls + 1> lastProblem_{};  // the pictures, then the table
};

}  // namespace zelvoran
