// The receive-delay calibration dialog: the detected chirp time's fraction, and the delay
// stepped in microseconds or typed.
#pragma once

#include <QDialog>

#include "stats/calibration.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zelvoran {

class TCalDlg : public QDialog {
  Q_OBJECT

 public:
  // The dialog comes up over `owner`.
  explicit TCalDlg(ReceiverSettings& state, QWidget* owner = nullptr);

  void ShowDetectedTime(long double fraction);
  // Which sounder of `table` the detection at `detectTime` came from.
  void ShowDetectionTime(const StatTable& table, long double detectTime);
  bool Showing() const { return isVisible(); }

  void SpinButton1UpClick();
  void SpinButton1DownClick();
  void OKBtnClick();
  void CancelBtnClick();

  QLabel* DetTimeLbl = nullptr;
  QLineEdit* DetEdit = nullptr;
  QLabel* SounderLbl = nullptr;
  QLabel* OffSetLbl = nullptr;
  QLineEdit* OfsEdit = nullptr;
  QToolButton* SpinUp = nullptr;
  QToolButton* SpinDown = nullptr;
  QLabel* RefusalLbl = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormActivate();
  // Takes the typed delay, or says why not; true when taken.
  bool ApplyDelay();
  void ShowDelay(const std::string& text);

  ReceiverSettings& s_;
  Calibration calibration_;
};

}  // namespace zelvoran
