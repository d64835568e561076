// The waterfall selection dialog: the eight waterfalls by chirp time; choosing one ends it.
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

 private:
  void FormActivate();
  void FormDeactivate();
  void WFListBoxClick();

  std::function<const Waterfall&(int)> waterfall_;
  int16_t& selected_;
};

}  // namespace zelvoran
