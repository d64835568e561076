// Each activation snapshots the delay; Cancel puts the snapshot back, OK and the close box
// keep the adjusted value.
#include "windows/calibration_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "widgets/dialog_owner.h"
#include "widgets/fitted_font.h"

namespace zelvoran {

TCalDlg::TCalDlg(ReceiverSettings& state, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      s_(state),
      calibration_(state) {
  OwnDialog(this, owner);
  setWindowTitle(QStringLiteral("Calibrate Rx Delay"));
  setFixedSize(197, 205);
  QFont bold = font();
  bold.setBold(true);
  setFont(FittedFont(
      bold, 11, 8,
      {{QStringLiteral("Detected Chirp Time"), 197}, {QStringLiteral("-0.000001"), 100 - 8}}, 16));
  DetTimeLbl = new QLabel(QStringLiteral("Detected Chirp Time"), this);
  DetTimeLbl->setGeometry(0, 8, 197, 16);
  DetTimeLbl->setAlignment(Qt::AlignHCenter);
  DetEdit = new QLineEdit(this);
  DetEdit->setGeometry(48, 28, 100, 22);
  DetEdit->setReadOnly(true);
  OffSetLbl = new QLabel(QStringLiteral("Delay Adjust secs"), this);
  OffSetLbl->setGeometry(0, 64, 197, 16);
  OffSetLbl->setAlignment(Qt::AlignHCenter);
  OfsEdit = new QLineEdit(QStringLiteral("0.000000"), this);
  OfsEdit->setGeometry(40, 84, 100, 22);
  connect(OfsEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { calibration_.SetDelayFromText(text.toStdString()); });
  SpinUp = new QToolButton(this);
  SpinUp->setArrowType(Qt::UpArrow);
  SpinUp->setGeometry(142, 84, 18, 11);
  SpinDown = new QToolButton(this);
  SpinDown->setArrowType(Qt::DownArrow);
  SpinDown->setGeometry(142, 95, 18, 11);
  connect(SpinUp, &QToolButton::clicked, this, &TCalDlg::SpinButton1UpClick);
  connect(SpinDown, &QToolButton::clicked, this, &TCalDlg::SpinButton1DownClick);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setGeometry(16, 150, 77, 27);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(104, 150, 77, 27);
  connect(OKBtn, &QPushButton::clicked, this, &TCalDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TCalDlg::CancelBtnClick);
}

bool TCalDlg::event(QEvent* e) {
  if (e->type() == QEvent::Show) CentreOnScreen(this);
  if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

// Escape presses Cancel; the close box keeps the adjusted delay, as OK does.
void TCalDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    CancelBtnClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TCalDlg::FormActivate() {
  OfsEdit->setText(QString::fromStdString(DelayText(s_.RxDelay)));
  calibration_.Remember();
}

void TCalDlg::ShowDetectedTime(long double fraction) {
  DetEdit->setText(QString::fromStdString(DetectedTimeText(fraction)));
}

void TCalDlg::SpinButton1UpClick() {
  OfsEdit->setText(QString::fromStdString(calibration_.Step(1)));
}

void TCalDlg::SpinButton1DownClick() {
  OfsEdit->setText(QString::fromStdString(calibration_.Step(-1)));
}

void TCalDlg::OKBtnClick() {
  done(1);
}

void TCalDlg::CancelBtnClick() {
  calibration_.Cancel();
  done(2);
}

}  // namespace zelvoran
