// The list is rebuilt at every opening, so it shows the chirp times in force then.
#include "windows/waterfall_select.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <vector>

#include "display/waterfall_controls.h"
#include "widgets/dialog_owner.h"
#include "widgets/fitted_font.h"

namespace zelvoran {
namespace {

constexpr int kItemHeight = 16;

}  // namespace

TWFselectDlg::TWFselectDlg(std::function<const Waterfall&(int)> waterfall, int16_t& selected,
                           QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      waterfall_(std::move(waterfall)),
      selected_(selected) {
  OwnDialog(this, owner);
  setWindowTitle(QStringLiteral("Select Waterfall"));
  setFixedSize(171, 214);
  QFont bold = font();
  bold.setBold(true);
  setFont(FittedFont(bold, 11, 8, {{QStringLiteral("Cancel"), 77 - 12}}, 16));
  WFListBox = new QListWidget(this);
  WFListBox->setGeometry(32, 24, 105, 130);
  WFListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(WFListBox, &QListWidget::itemClicked, this, &TWFselectDlg::WFListBoxClick);
  connect(WFListBox, &QListWidget::currentRowChanged, this, &TWFselectDlg::WFListBoxClick);
  WFListBox->installEventFilter(this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(44, 164, 77, 27);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TWFselectDlg::showEvent(QShowEvent* event) {
  CentreOnScreen(this);
  FormActivate();
  QDialog::showEvent(event);
}

void TWFselectDlg::done(int result) {
  FormDeactivate();
  QDialog::done(result);
}

void TWFselectDlg::FormActivate() {
  const QSignalBlocker quiet(WFListBox);  // filling the list is no choice of the user's
  WFListBox->clear();
  std::vector<TextRoom> rooms;
  const int room = WFListBox->contentsRect().width() - 8;  // the item's own margins
  for (int i = 0; i < kWaterfalls; ++i) {
    const QString text = QString::fromStdString(WaterfallListText(waterfall_(i)));
    WFListBox->addItem(text);
    rooms.push_back({text, room});
  }
  // Bold, as large as 13 pixels while the longest "period:chirp time" shows whole.
  QFont bold = WFListBox->font();
  bold.setBold(true);
  WFListBox->setFont(FittedFont(bold, 13, 8, rooms, kItemHeight));
  for (int i = 0; i < kWaterfalls; ++i) WFListBox->item(i)->setSizeHint({room, kItemHeight});
  WFListBox->setCurrentRow(0);
  WFListBox->setFocus();
}

void TWFselectDlg::FormDeactivate() {
  if (WFListBox->currentRow() >= 0) selected_ = static_cast<int16_t>(WFListBox->currentRow());
}

// A digit chooses the waterfall numbered so, also the one already selected.
bool TWFselectDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WFListBox && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.size() == 1) {
      if (const auto index = WaterfallOfKey(text.at(0).toLatin1())) {
        const QSignalBlocker quiet(WFListBox);
        WFListBox->setCurrentRow(*index);
        done(1);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TWFselectDlg::WFListBoxClick() {
  if (isVisible()) done(1);
}

}  // namespace zelvoran
