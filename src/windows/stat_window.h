// The statistics window: shows the sounder table, deletes and copies rows, saves and clears.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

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
  TStatWin(StatTable& table, Dialogs& dialogs, MessageBoxes& boxes, StatReportSource source);

  void ShowCells();
  void SetCaption(const std::string& caption);

  void Close1Click();
  void Save1Click();
  void Clear1Click();

  QLabel* Label1 = nullptr;
  QTableWidget* StatGrid = nullptr;
  QMenuBar* MainMenu1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void StatGridKeyDown(int key, Qt::KeyboardModifiers modifiers);

  StatTable& table_;
  Dialogs& dialogs_;
  MessageBoxes& boxes_;
  StatReportSource source_;
};

}  // namespace zelvoran
