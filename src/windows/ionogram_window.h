// The Ionograms window: the sounders whose ionograms the SDR writes, each with its period, chirp
// time and the UTC of its latest ionogram, and the selected one's picture, stepped back and
// forward through its ionograms (buttons, Left/Right, Home/End). The folder is watched, so a
// new ionogram shows as it is written; only names are listed, and a picture is read only when
// it is shown. A picture that does not read is passed over with a word; a folder not there yet
// is waited for.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdr/ionogram_index.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zelvoran {

class TIonogramWin : public QWidget {
  Q_OBJECT

 public:
  // `folder` says where the ionograms are now (the port's entry may change it); `awaited`, while
  // the folder holds none, why none has come yet (asked again every few seconds).
  explicit TIonogramWin(std::function<std::string()> folder, std::function<QString()> awaited = {});

  // The folder listed again now (a watch does this by itself a moment after it changes).
  void Rescan();
  void Earlier();
  void Later();
  void Earliest();
  void Latest();

  QTableWidget* SounderList = nullptr;
  QLabel* Picture = nullptr;
  QLabel* Status = nullptr;
  QPushButton* EarlierButton = nullptr;
  QPushButton* LaterButton = nullptr;
  QPushButton* LatestButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The folder watched is the one `folder_` says, once it is there.
  void WatchFolder();
  void FillList();
  const sdr::IonogramSeries* Selected() const;
  void SelectionChanged();
  // Shows the file at `at` of the selected sounder, or the nearest one that reads, going
  // `step` (-1 earlier, +1 later); a file that does not read is named in the status line.
  void ShowFrom(int at, int step);
  void ShowNothing(const QString& why);
  // "No ionograms yet" and why, the folder not being there yet among it.
  QString NothingYetText() const;
  void FitPicture();
  // Left/PageUp earlier, Right/PageDown later, Home the earliest, End the latest.
  bool StepKey(int key);
  QString SounderName(const sdr::IonogramName& file);
  std::string PathOf(const std::string& name) const;

  std::function<std::string()> folder_;
  std::function<QString()> awaited_;
  std::string watched_;
  QFileSystemWatcher watcher_;
  QTimer rescanSoon_;   // a burst of changes listed once
  QTimer folderCheck_;  // the folder appearing, or another one named
  std::vector<sdr::IonogramSeries> series_;
  std::optional<std::pair<double, double>> selected_;  // period and chirp time
  int shown_ = -1;                                     // index into the selected sounder's files
  bool followLatest_ = true;  // a new ionogram of the selected sounder is shown as it comes
  std::set<std::string> unreadable_;
  std::map<std::string, QString> names_;  // file → the sounder's name in it
  QImage picture_;
  bool filling_ = false;
};

}  // namespace zelvoran
