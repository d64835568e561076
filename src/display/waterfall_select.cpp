// The list is rebuilt at every opening, so it shows the chirp times in force then.
#include "display/waterfall_select.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "display/waterfall_controls.h"

namespace zelvoran {

TWFselectDlg::TWFselectDlg(std::function<const Waterfall&(int)> waterfall, int16_t& selected)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      waterfall_(std::move(waterfall)),
      selected_(selected) {
  setWindowTitle(QStringLiteral("Select Waterfall"));
  setFixedSize(171, 214);
  WFListBox = new QListWidget(this);
  WFListBox->setGeometry(32, 24, 105, 130);
  QFont bold = WFListBox->font();
  bold.setBold(true);
  bold.setPixelSize(13);
  WFListBox->setFont(bold);
  WFListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(WFListBox, &QListWidget::itemClicked, this, &TWFselectDlg::WFListBoxClick);
  connect(WFListBox, &QListWidget::currentRowChanged, this, &TWFselectDlg::WFListBoxClick);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(44, 164, 77, 27);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TWFselectDlg::showEvent(QShowEvent* event) {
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
  for (int i = 0; i < kWaterfalls; ++i) {
    WFListBox->addItem(QString::fromStdString(WaterfallListText(waterfall_(i))));
  }
  WFListBox->setCurrentRow(0);
  WFListBox->setFocus();
}

void TWFselectDlg::FormDeactivate() {
  if (WFListBox->currentRow() >= 0) selected_ = static_cast<int16_t>(WFListBox->currentRow());
}

void TWFselectDlg::WFListBoxClick() {
  if (isVisible()) done(1);
}

}  // namespace zelvoran
