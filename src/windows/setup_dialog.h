// The setup dialog: port, boot option, gain, NMEA offset, threshold, PPS polarity,
// compensation file and station name.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/setup_values.h"
#include "windows/port_devices.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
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
  // `deviceOf` names the device a COM name stands for, shown as the port's tooltip and in
  // the device box; the dialog comes up over `owner`; `listDevices` gives the devices offered
  // in the device box, asked at each opening.
  explicit TSetupDlg(std::function<std::string(const std::string&)> deviceOf,
                     QWidget* owner = nullptr,
                     std::function<std::vector<DeviceChoice>()> listDevices = {});

  void Fill(const SetupValues& values);
  SetupValues Values() const;
  // The device of each COM name as filled, and as chosen (COM1 first).
  std::vector<std::string> FilledDevices() const;
  std::vector<std::string> Devices() const;

  void CGainSpinDownClick();
  void CGainSpinUpClick();
  // Closes the dialog with OK when every value would be taken; else says why and stays.
  void OKbtnClick();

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
  QGroupBox* PositionBox = nullptr;
  QLineEdit* PositionEdit = nullptr;
  QPushButton* OKbtn = nullptr;
  QPushButton* Cancelbtn = nullptr;
  // The device for the selected COM name: picked from the list or typed.
  QLabel* DeviceLbl = nullptr;
  QComboBox* DeviceCombo = nullptr;
  QLineEdit* DeviceEdit = nullptr;
  QLabel* RefusalLbl = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SelectPort(int index);
  void ShowDevice();
  void DevicePicked(int item);
  void ShowDeviceText(const std::string& device);

  std::function<std::string(const std::string&)> deviceOf_;
  std::function<std::vector<DeviceChoice>()> listDevices_;
  SetupValues filled_;
  std::array<std::string, 4> filledDevices_;
  std::array<std::string, 4> devices_;
  QButtonGroup* ports_ = nullptr;
  int16_t DialogGain = 0;
};

}  // namespace zelvoran
