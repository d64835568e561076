// The setup dialog: port, boot option, gain, NMEA offset, threshold, PPS polarity,
// compensation file and station name.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/setup_values.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zelvoran {

class TSetupDlg : public QDialog {
  Q_OBJECT

 public:
  // `deviceOf` names the device a COM name stands for, shown as the port's tooltip; the
  // dialog comes up over `owner`.
  explicit TSetupDlg(std::function<std::string(const std::string&)> deviceOf,
                     QWidget* owner = nullptr);

  void Fill(const SetupValues& values);
  SetupValues Values() const;

  void CGainSpinDownClick();
  void CGainSpinUpClick();

  QGroupBox* ComGroup = nullptr;
  QRadioButton* ComItems[4] = {};
  QFrame* Bevel1 = nullptr;
  QCheckBox* BootChkBox = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* CGainLbl = nullptr;
  QToolButton* CGainSpinUp = nullptr;
  QToolButton* CGainSpinDown = nullptr;
  QLineEdit* NMEAedit = nullptr;
  QLineEdit* Threshedit = nullptr;
  QCheckBox* Polchkbox = nullptr;
  QLineEdit* Compedit = nullptr;
  QLineEdit* NameEdit = nullptr;
  QPushButton* OKbtn = nullptr;
  QPushButton* Cancelbtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SelectPort(int index);

  std::function<std::string(const std::string&)> deviceOf_;
  QButtonGroup* ports_ = nullptr;
  int16_t DialogGain = 0;
};

}  // namespace zelvoran
