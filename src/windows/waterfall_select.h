// The waterfall selection dialog: the eight waterfalls, numbered, by period and chirp time;
// choosing one (a click, a move of the selection, or its digit) ends it.
#pragma once

#include <QDialog>
#include <functional>

#include "display/waterfall.h"

class QListWidget;
class QPushButton;

namespace zelvoran {

class TWFselectDlg : public QDialog {
  Q_OBJECT

 public:
  // `waterfall(i)` gives waterfall i; the chosen index goes to `selected`. The dialog comes
  // up over `owner`.
  TWFselectDlg(std::function<const Waterfall&(int)> waterfall, int16_t& selected,
               QWidget* owner = nullptr);

  QListWidget* WFListBox = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  void FormDeactivate();
  void WFListBoxClick();

  std::function<const Waterfall&(int)> waterfall_;
  int16_t& selected_;
};

}  // namespace zelvoran
