// Folder events come for every file beside the catalogue (the settings file among them), so
// a re-read waits for a file of the catalogue to look different.
#include "catalogue/catalogue_watch.h"

#include <QFileInfo>

namespace zelvoran {

CatalogueWatch::CatalogueWatch(Catalogue& catalogue, std::function<void()> changed)
    : catalogue_(catalogue), changed_(std::move(changed)) {
  for (const std::string& path : Paths()) stamps_.push_back(StampOf(path));
  Follow();
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { Check(); });
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                   [this] { Check(); });
}

CatalogueWatch::Stamp CatalogueWatch::StampOf(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists()) return {};
  return {true, info.size(), info.lastModified()};
}

std::vector<std::string> CatalogueWatch::Paths() const {
  std::vector<std::string> paths;
  for (const std::string& path : {catalogue_.ShippedPath(), catalogue_.UserPath()}) {
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

// A watched file that is replaced or removed drops out of the watcher: it is added again.
void CatalogueWatch::Follow() {
  for (const std::string& path : Paths()) {
    const QFileInfo info(QString::fromStdString(path));
    if (info.exists() && !watcher_.files().contains(info.filePath())) {
      watcher_.addPath(info.filePath());
    }
    const QString folder = info.absolutePath();
    if (QFileInfo::exists(folder) && !watcher_.directories().contains(folder)) {
      watcher_.addPath(folder);
    }
  }
}

void CatalogueWatch::Check() {
  std::vector<Stamp> now;
  for (const std::string& path : Paths()) now.push_back(StampOf(path));
  Follow();
  if (now == stamps_) return;
  stamps_ = std::move(now);
  catalogue_.Load(catalogue_.ShippedPath(), catalogue_.UserPath());
  changed_();
}

}  // namespace zelvoran
