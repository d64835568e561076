// The dialog only holds the values while it is open; the main window fills and applies them.
#include "app/setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "platform/dialog_owner.h"
#include "platform/fitted_font.h"

namespace zelvoran {
namespace {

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

TSetupDlg::TSetupDlg(std::function<std::string(const std::string&)> deviceOf, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      deviceOf_(std::move(deviceOf)) {
  OwnDialog(this, owner);
  setWindowTitle(QStringLiteral("Zelvoran Setup"));
  setFixedSize(217, 340);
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
  connect(OKbtn, &QPushButton::clicked, this, [this] { done(1); });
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
  SelectPort(v.port);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "COM" + std::to_string(i + 1);
    ComItems[i]->setToolTip(QString::fromStdString(deviceOf_ ? deviceOf_(name) : name));
  }
  BootChkBox->setChecked(v.boot);
  DialogGain = v.gain;
  Threshedit->setText(QString::fromStdString(v.threshold));
  NameEdit->setText(QString::fromStdString(v.name));
  Compedit->setText(QString::fromStdString(v.compFile));
  CGainLbl->setText(QString::fromStdString(GainLabelText(DialogGain)));
  NMEAedit->setText(QString::fromStdString(v.nmeaOffset));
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
