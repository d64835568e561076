// The statistics window: shows the sounder table with the catalogue's name, delay and distance
// of each row, deletes and copies rows, names a row's sounder, saves and clears.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/sounder_naming.h"
#include "platform/dialogs.h"
#include "platform/message_boxes.h"
#include "stats/stat_table.h"

class QLabel;
class QMenuBar;
class QTableWidget;

namespace zelvoran {

// What the report needs from the rest of the receiver.
struct StatReportSource {
  std::function<std::string()> mainCaption;
  std::function<long double()> ppsTime;
  std::function<int32_t()> usbFrequency;
};

class TStatWin : public QWidget {
  Q_OBJECT

 public:
  TStatWin(StatTable& table, Dialogs& dialogs, MessageBoxes& boxes, StatReportSource source,
           SounderNaming& naming);

  void ShowCells();
  // Where Enter or a double click on a row sends its period and chirp time: a waterfall.
  void SetOpenWaterfall(std::function<void(uint16_t period, long double phase)> open) {
    openWaterfall_ = std::move(open);
  }
  void SetCaption(const std::string& caption);

  void Close1Click();
  void Save1Click();
  void Clear1Click();
  // "Name this sounder…": a user's catalogue row for the selected table row.
  void NameSounder1Click();

  QLabel* Label1 = nullptr;
  QLabel* SounderLbl = nullptr;
  QLabel* DelayLbl = nullptr;
  QLabel* KmLbl = nullptr;
  QTableWidget* StatGrid = nullptr;
  QMenuBar* MainMenu1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void StatGridKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OpenRowInWaterfall(int row);
  void ShowNames();
  // Wide enough for the columns shown: "km" only with the station's position known.
  void FitColumns(bool withKm);

  StatTable& table_;
  Dialogs& dialogs_;
  MessageBoxes& boxes_;
  StatReportSource source_;
  std::function<void(uint16_t, long double)> openWaterfall_;
  SounderNaming& naming_;
  int menuHeight_ = 0;
  std::optional<bool> fittedWithKm_;  // the columns as last fitted
};

}  // namespace zelvoran
