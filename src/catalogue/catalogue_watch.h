// Reads the catalogue again when either of its files changes on disk (edited, replaced,
// created or removed), and tells its owner. A file replaced by a rename is followed through
// its folder, which is watched too.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace zelvoran {

class CatalogueWatch {
 public:
  // `changed` runs after each re-read, on the thread of the event loop.
  CatalogueWatch(Catalogue& catalogue, std::function<void()> changed);

 private:
  // What tells a file's version apart without reading it.
  struct Stamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
  };

  static Stamp StampOf(const std::string& path);
  std::vector<std::string> Paths() const;
  void Follow();
  void Check();

  Catalogue& catalogue_;
  std::function<void()> changed_;
  QFileSystemWatcher watcher_;
  std::vector<Stamp> stamps_;
};

}  // namespace zelvoran
