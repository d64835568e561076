// Each activation snapshots the delay; Cancel puts the snapshot back, OK and the close box
// keep the adjusted value.
#include "windows/calibration_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/text_colour.h"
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
  DetEdit->setFocusPolicy(Qt::NoFocus);  // the delay box keeps the keyboard
  QFont plain = font();
  plain.setBold(false);
  SounderLbl = new QLabel(this);
  SounderLbl->setGeometry(0, 51, 197, 16);
  SounderLbl->setAlignment(Qt::AlignHCenter);
  SounderLbl->setFont(plain);
  OffSetLbl = new QLabel(QStringLiteral("Delay Adjust secs"), this);
  OffSetLbl->setGeometry(0, 72, 197, 16);
  OffSetLbl->setAlignment(Qt::AlignHCenter);
  OfsEdit = new QLineEdit(QStringLiteral("0.000000"), this);
  OfsEdit->setGeometry(40, 92, 100, 22);
  OfsEdit->setToolTip(QStringLiteral("ENTER updates the delay; the arrow keys step it"));
  OfsEdit->installEventFilter(this);
  // Red marks typed text not yet taken.
  connect(OfsEdit, &QLineEdit::textEdited, this, [this] { SetTextColour(OfsEdit, Qt::red); });
  SpinUp = new QToolButton(this);
  SpinUp->setArrowType(Qt::UpArrow);
  SpinUp->setGeometry(142, 92, 18, 11);
  SpinDown = new QToolButton(this);
  SpinDown->setArrowType(Qt::DownArrow);
  SpinDown->setGeometry(142, 103, 18, 11);
  connect(SpinUp, &QToolButton::clicked, this, &TCalDlg::SpinButton1UpClick);
  connect(SpinDown, &QToolButton::clicked, this, &TCalDlg::SpinButton1DownClick);
  RefusalLbl = new QLabel(this);
  RefusalLbl->setGeometry(8, 118, 181, 44);
  RefusalLbl->setWordWrap(true);
  RefusalLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  RefusalLbl->setFont(plain);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setGeometry(16, 168, 77, 27);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(104, 168, 77, 27);
  // Enter belongs to the delay box, not to a default button.
  OKBtn->setAutoDefault(false);
  CancelBtn->setAutoDefault(false);
  connect(OKBtn, &QPushButton::clicked, this, &TCalDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TCalDlg::CancelBtnClick);
}

bool TCalDlg::event(QEvent* e) {
  if (e->type() == QEvent::Show) {
    CentreOnScreen(this);
    RefusalLbl->clear();
    OfsEdit->setFocus();
  }
  if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

// Enter takes the typed delay; the arrow keys step it as the spin button does.
bool TCalDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched == OfsEdit && e->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        ApplyDelay();
        return true;
      case Qt::Key_Up:
        SpinButton1UpClick();
        return true;
      case Qt::Key_Down:
        SpinButton1DownClick();
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, e);
}

bool TCalDlg::ApplyDelay() {
  const DelayEntry entry = calibration_.ApplyDelayText(OfsEdit->text().toStdString());
  ShowDelay(entry.text);
  RefusalLbl->setText(QString::fromStdString(entry.refusal));
  return entry.accepted;
}

void TCalDlg::ShowDelay(const std::string& text) {
  OfsEdit->setText(QString::fromStdString(text));
  SetTextColour(OfsEdit, Qt::black);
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
  ShowDelay(DelayText(s_.RxDelay));
  calibration_.Remember();
}

void TCalDlg::ShowDetectedTime(long double fraction) {
  DetEdit->setText(QString::fromStdString(DetectedTimeText(fraction)));
}

void TCalDlg::ShowDetectionTime(const StatTable& table, long double detectTime) {
  SounderLbl->setText(QString::fromStdString(calibration_.SounderText(table, detectTime)));
}

void TCalDlg::SpinButton1UpClick() {
  ShowDelay(calibration_.Step(1));
  RefusalLbl->clear();
}

void TCalDlg::SpinButton1DownClick() {
  ShowDelay(calibration_.Step(-1));
  RefusalLbl->clear();
}

// A delay typed and not yet taken is taken by OK too; one that is refused keeps the dialog
// open with the reason.
void TCalDlg::OKBtnClick() {
  if (OfsEdit->text().toStdString() != DelayText(s_.RxDelay) && !ApplyDelay()) return;
  done(1);
}

void TCalDlg::CancelBtnClick() {
  calibration_.Cancel();
  done(2);
}

}  // namespace zelvoran
