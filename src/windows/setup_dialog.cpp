// The dialog only holds the values while it is open; the main window fills and applies them.
#include "windows/setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "widgets/dialog_owner.h"
#include "widgets/fitted_font.h"

namespace zelvoran {
namespace {

// The device choice stands in a column of its own right of the original controls.
constexpr int kDeviceColumnLeft = 222;
// Wide enough for an entry with options ("dsp,input=night.wav,speed=20").
constexpr int kDeviceColumnWidth = 266;

QLineEdit* MakeEdit(QWidget* parent, int left, int top, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(left, top, width, 20);
  return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width = 140) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(left, top, width, 16);
  return label;
}

// Bold, as large as 11 pixels while every caption fits the room the form gives it.
QFont SetupFont(QFont font) {
  font.setBold(true);
  font.setStretch(QFont::SemiCondensed);
  return FittedFont(font, 11, 8,
                    {{QStringLiteral("NMEA time offset secs"), 140},
                     {QStringLiteral("Detect Threshold dB"), 128},
                     {QStringLiteral("Compensation"), 80},
                     {QStringLiteral("filename"), 80},
                     {QStringLiteral("Station Name"), 100},
                     {QStringLiteral("22.5dB"), 48},
                     {QStringLiteral("Inverted PPS"), 110 - 20},
                     {QStringLiteral("QTMBOOT"), 83 - 20}},
                    16);
}

}  // namespace

TSetupDlg::TSetupDlg(std::function<std::string(const std::string&)> deviceOf, QWidget* owner,
                     std::function<std::vector<DeviceChoice>()> listDevices)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      deviceOf_(std::move(deviceOf)),
      listDevices_(std::move(listDevices)) {
  OwnDialog(this, owner);
  setWindowTitle(QStringLiteral("Zelvoran Setup"));
  setFixedSize(217 + kDeviceColumnWidth, 340);
  setFont(SetupFont(font()));
  ComGroup = new QGroupBox(QStringLiteral("Port Select"), this);
  ComGroup->setGeometry(16, 8, 81, 113);
  ports_ = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    ComItems[i] = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), ComGroup);
    ComItems[i]->setGeometry(8, 18 + 22 * i, 68, 20);
    ports_->addButton(ComItems[i], i);
  }
  Bevel1 = new QFrame(this);
  Bevel1->setGeometry(104, 8, 105, 113);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  BootChkBox = new QCheckBox(QStringLiteral("QTMBOOT"), this);
  BootChkBox->setGeometry(118, 27, 83, 17);
  Panel1 = new QFrame(this);
  Panel1->setGeometry(115, 56, 81, 57);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  CGainLbl = new QLabel(QStringLiteral("Codec Gain 0dB"), Panel1);
  CGainLbl->setGeometry(10, 8, 48, 41);
  CGainLbl->setAlignment(Qt::AlignCenter);
  CGainLbl->setWordWrap(true);
  CGainSpinUp = new QToolButton(Panel1);
  CGainSpinUp->setArrowType(Qt::UpArrow);
  CGainSpinUp->setGeometry(58, 8, 20, 20);
  CGainSpinDown = new QToolButton(Panel1);
  CGainSpinDown->setArrowType(Qt::DownArrow);
  CGainSpinDown->setGeometry(58, 29, 20, 20);
  connect(CGainSpinUp, &QToolButton::clicked, this, &TSetupDlg::CGainSpinUpClick);
  connect(CGainSpinDown, &QToolButton::clicked, this, &TSetupDlg::CGainSpinDownClick);
  MakeLabel(this, "NMEA time offset secs", 20, 135);
  NMEAedit = MakeEdit(this, 160, 131, 49);
  MakeLabel(this, "Detect Threshold dB", 32, 165, 128);
  Threshedit = MakeEdit(this, 160, 162, 49);
  Polchkbox = new QCheckBox(QStringLiteral("Inverted PPS"), this);
  Polchkbox->setGeometry(100, 197, 110, 17);
  Polchkbox->setLayoutDirection(Qt::RightToLeft);  // the caption stands left of the box
  auto* compLabel = MakeLabel(this, "Compensation filename", 12, 226, 80);
  compLabel->setWordWrap(true);
  compLabel->setFixedHeight(31);
  Compedit = MakeEdit(this, 96, 230, 121);
  MakeLabel(this, "Station Name", 12, 277, 100);
  NameEdit = MakeEdit(this, 112, 273, 97);
  OKbtn = new QPushButton(QStringLiteral("OK"), this);
  OKbtn->setGeometry(24, 308, 77, 27);
  Cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
  Cancelbtn->setGeometry(116, 308, 77, 27);
  connect(OKbtn, &QPushButton::clicked, this, &TSetupDlg::OKbtnClick);
  connect(Cancelbtn, &QPushButton::clicked, this, [this] { done(2); });
  setTabOrder(BootChkBox, CGainSpinUp);
  setTabOrder(CGainSpinUp, ComItems[0]);
  setTabOrder(ComItems[0], OKbtn);
  setTabOrder(OKbtn, Cancelbtn);
  setTabOrder(Cancelbtn, Threshedit);
  setTabOrder(Threshedit, NameEdit);
  setTabOrder(NameEdit, NMEAedit);
  setTabOrder(NMEAedit, Polchkbox);
  setTabOrder(Polchkbox, Compedit);

  DeviceLbl = MakeLabel(this, "Device", kDeviceColumnLeft, 8, kDeviceColumnWidth - 10);
  DeviceCombo = new QComboBox(this);
  DeviceCombo->setGeometry(kDeviceColumnLeft, 28, kDeviceColumnWidth - 10, 22);
  DeviceEdit = MakeEdit(this, kDeviceColumnLeft, 56, kDeviceColumnWidth - 10);
  QFont plainEntry = DeviceEdit->font();
  plainEntry.setBold(false);  // more of a long entry shows
  DeviceEdit->setFont(plainEntry);
  connect(ports_, &QButtonGroup::idClicked, this, [this](int) { ShowDevice(); });
  connect(DeviceCombo, &QComboBox::activated, this, &TSetupDlg::DevicePicked);
  connect(DeviceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int port = ports_->checkedId();
    if (port >= 0 && port < 4) devices_[static_cast<size_t>(port)] = text.toStdString();
  });
  setTabOrder(Compedit, DeviceCombo);
  setTabOrder(DeviceCombo, DeviceEdit);
  PositionBox = new QGroupBox(QStringLiteral("Station position"), this);
  PositionBox->setGeometry(kDeviceColumnLeft, 90, kDeviceColumnWidth - 10, 56);
  PositionEdit = MakeEdit(PositionBox, 8, 24, kDeviceColumnWidth - 26);
  PositionEdit->setPlaceholderText(QStringLiteral("IO83ko or 53.6,-3.1"));
  PositionEdit->setToolTip(
      QStringLiteral("A Maidenhead locator or lat,lon in degrees: with it, the sounders' "
                     "distances and the expected path delays"));
  setTabOrder(DeviceEdit, PositionEdit);
  // Why OK did not close the dialog, beside the values: the dialog stays open to mend them.
  RefusalLbl = new QLabel(this);
  RefusalLbl->setGeometry(kDeviceColumnLeft, 160, kDeviceColumnWidth - 10, 140);
  RefusalLbl->setWordWrap(true);
  RefusalLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont plain = RefusalLbl->font();
  plain.setBold(false);
  RefusalLbl->setFont(plain);
}

void TSetupDlg::OKbtnClick() {
  const auto refusal = RefuseSetup(filled_, Values());
  if (!refusal) {
    done(1);
    return;
  }
  RefusalLbl->setText(QString::fromStdString(refusal->text));
  QLineEdit* box = refusal->box == SetupRefusal::kThreshold    ? Threshedit
                   : refusal->box == SetupRefusal::kNmeaOffset ? NMEAedit
                                                               : PositionEdit;
  box->setFocus();
  box->selectAll();
}

void TSetupDlg::ShowDevice() {
  const int port = ports_->checkedId();
  const bool selected = port >= 0 && port < 4;
  DeviceLbl->setText(selected ? QStringLiteral("Device for COM%1").arg(port + 1)
                              : QStringLiteral("Device"));
  DeviceCombo->setEnabled(selected);
  DeviceEdit->setEnabled(selected);
  const std::string device = selected ? devices_[static_cast<size_t>(port)] : std::string();
  ShowDeviceText(device);
  // An entry with options stands under its kind in the list.
  const int item = DeviceCombo->findData(QString::fromStdString(DeviceKind(device)));
  DeviceCombo->setCurrentIndex(item);
}

void TSetupDlg::ShowDeviceText(const std::string& device) {
  DeviceEdit->setText(QString::fromStdString(device));
  DeviceEdit->setCursorPosition(0);  // the name first; the options follow it
  DeviceEdit->setToolTip(device.empty() ? QStringLiteral("A serial device, sim, dsp, or a path")
                                        : QString::fromStdString(device));
}

void TSetupDlg::DevicePicked(int item) {
  const int port = ports_->checkedId();
  if (port < 0 || port >= 4 || item < 0) return;
  const std::string picked = DeviceCombo->itemData(item).toString().toStdString();
  std::string& device = devices_[static_cast<size_t>(port)];
  device = PickDevice(device, picked);
  ShowDeviceText(device);
}

std::vector<std::string> TSetupDlg::FilledDevices() const {
  return {filledDevices_.begin(), filledDevices_.end()};
}

std::vector<std::string> TSetupDlg::Devices() const {
  return {devices_.begin(), devices_.end()};
}

void TSetupDlg::showEvent(QShowEvent* event) {
  CentreOnScreen(this);
  QDialog::showEvent(event);
}

void TSetupDlg::SelectPort(int index) {
  ports_->setExclusive(false);  // an exclusive group cannot show no port at all
  for (int i = 0; i < 4; ++i) ComItems[i]->setChecked(i == index);
  ports_->setExclusive(true);
}

void TSetupDlg::Fill(const SetupValues& v) {
  filled_ = v;
  RefusalLbl->clear();
  SelectPort(v.port);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "COM" + std::to_string(i + 1);
    const std::string device = deviceOf_ ? deviceOf_(name) : name;
    ComItems[i]->setToolTip(QString::fromStdString(device));
    filledDevices_[static_cast<size_t>(i)] = device;
  }
  devices_ = filledDevices_;
  // The list is made at each opening: adapters come and go.
  DeviceCombo->clear();
  if (listDevices_) {
    for (const DeviceChoice& choice : listDevices_()) {
      DeviceCombo->addItem(QString::fromStdString(choice.label),
                           QString::fromStdString(choice.device));
    }
  }
  ShowDevice();
  BootChkBox->setChecked(v.boot);
  DialogGain = v.gain;
  Threshedit->setText(QString::fromStdString(v.threshold));
  NameEdit->setText(QString::fromStdString(v.name));
  Compedit->setText(QString::fromStdString(v.compFile));
  CGainLbl->setText(QString::fromStdString(GainLabelText(DialogGain)));
  NMEAedit->setText(QString::fromStdString(v.nmeaOffset));
  PositionEdit->setText(QString::fromStdString(v.position));
  Polchkbox->setChecked(v.ppsInverted);
}

SetupValues TSetupDlg::Values() const {
  SetupValues v;
  v.port = ports_->checkedId();
  v.boot = BootChkBox->isChecked();
  v.gain = DialogGain;
  v.threshold = Threshedit->text().toStdString();
  v.name = NameEdit->text().toStdString();
  v.compFile = Compedit->text().toStdString();
  v.nmeaOffset = NMEAedit->text().toStdString();
  v.ppsInverted = Polchkbox->isChecked();
  v.position = PositionEdit->text().toStdString();
  if (v.port >= 0 && v.port < 4) {
    const auto port = static_cast<size_t>(v.port);
    v.deviceChanged = !devices_[port].empty() && devices_[port] != filledDevices_[port];
  }
  return v;
}

void TSetupDlg::CGainSpinDownClick() {
  GainDown(DialogGain);
  CGainLbl->setText(QString::fromStdString(GainLabelText(DialogGain)));
}

void TSetupDlg::CGainSpinUpClick() {
  GainUp(DialogGain);
  CGainLbl->setText(QString::fromStdString(GainLabelText(DialogGain)));
}

}  // namespace zelvoran
