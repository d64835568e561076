// The grid mirrors the table's cells; keys and menu items become calls on the table.
#include "windows/stat_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QTableWidget>
#include <fstream>

#include "platform/clock_text.h"
#include "widgets/fitted_font.h"

namespace zelvoran {
namespace {

constexpr int kColumnWidths[kStatColumns] = {45, 90, 48, 48, 48};
constexpr int kRowHeight = 16;
// The widest text of each column: a period, a chirp time within the longest period, an
// hour and minute, a count.
const char* const kWidestCells[kStatColumns] = {"86400", "86399.999999", "00:00", "00:00", "65535"};

// Fixed pitch, as large as lets every cell show whole in its column and its row.
QFont GridFont(const QTableWidget& grid) {
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  std::vector<TextRoom> rooms;
  for (int c = 0; c < kStatColumns; ++c) {
    rooms.push_back({QString::fromLatin1(kWidestCells[c]), kColumnWidths[c] - 2 * margin - 1});
  }
  return FittedFont(FixedPitchFont(), 13, 7, rooms, kRowHeight - 2);
}

}  // namespace

TStatWin::TStatWin(StatTable& table, Dialogs& dialogs, MessageBoxes& boxes, StatReportSource source)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                           Qt::WindowTitleHint),
      table_(table),
      dialogs_(dialogs),
      boxes_(boxes),
      source_(std::move(source)) {
  setWindowTitle(QStringLiteral("Chirp Statistics"));
  MainMenu1 = new QMenuBar(this);
  connect(MainMenu1->addAction(QStringLiteral("Close")), &QAction::triggered, this,
          &TStatWin::Close1Click);
  connect(MainMenu1->addAction(QStringLiteral("Save")), &QAction::triggered, this,
          &TStatWin::Save1Click);
  connect(MainMenu1->addAction(QStringLiteral("Clear")), &QAction::triggered, this,
          &TStatWin::Clear1Click);
  const int top = MainMenu1->sizeHint().height();
  MainMenu1->setGeometry(0, 0, 307, top);
  setFixedSize(307, 352 + top);

  Label1 = new QLabel(QStringLiteral("Period  Chirp               First     Last    Count"), this);
  Label1->setGeometry(0, top, 307, 16);
  Label1->setFont(FittedFont(Label1->font(), 13, 7, {{Label1->text(), 307}}, 16));
  StatGrid = new QTableWidget(kStatRows, kStatColumns, this);
  StatGrid->setGeometry(0, top + 18, 302, 330);
  StatGrid->setFont(GridFont(*StatGrid));
  StatGrid->horizontalHeader()->hide();
  StatGrid->verticalHeader()->hide();
  // The style's smallest row follows the desktop font; the rows are 16 pixels whatever it is.
  StatGrid->verticalHeader()->setMinimumSectionSize(kRowHeight);
  StatGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StatGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  StatGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  StatGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  StatGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StatGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StatGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StatGrid->installEventFilter(this);
  for (int r = 0; r < kStatRows; ++r) {
    for (int c = 0; c < kStatColumns; ++c) StatGrid->setItem(r, c, new QTableWidgetItem);
  }
  FormCreate();
}

// The table was started with the receiver, empty or with the rows an earlier run left: the
// window shows it as it stands.
void TStatWin::FormCreate() {
  SetCaption(table_.Caption());  // the main window only starts forwarding captions later
  for (int c = 0; c < kStatColumns; ++c) StatGrid->setColumnWidth(c, kColumnWidths[c]);
  ShowCells();
}

void TStatWin::ShowCells() {
  for (uint16_t r = 0; r < kStatRows; ++r) {
    for (int c = 0; c < kStatColumns; ++c) {
      const QString text = QString::fromStdString(table_.Cell(r, c));
      if (StatGrid->item(r, c)->text() != text) StatGrid->item(r, c)->setText(text);
    }
  }
}

void TStatWin::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void TStatWin::Close1Click() {
  hide();
}

void TStatWin::Clear1Click() {
  if (table_.StatCount() > 0 &&
      boxes_.Ask("Clear the statistics table? Its " + std::to_string(table_.StatCount()) +
                     (table_.StatCount() == 1 ? " row is" : " rows are") + " lost.",
                 {"Clear", "Cancel"}, 1) != 0) {
    return;
  }
  table_.Clear(ComputerClockText());
  StatGrid->selectRow(0);
  StatGrid->scrollToTop();
}

void TStatWin::Save1Click() {
  const auto path =
      dialogs_.ChooseFile({"Save Statistics", "chstats.txt", "Text files (*.txt)", ""});
  if (!path) return;
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : table_.Report(source_.mainCaption(), ComputerClockText(),
                                               source_.ppsTime(), source_.usbFrequency())) {
    out << line << "\r\n";
  }
  out.close();
  if (!out) boxes_.ErrorBox("Cannot write the statistics report " + *path);
}

void TStatWin::StatGridKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const int row = StatGrid->currentRow();
  if (key == Qt::Key_Delete && row >= 0) table_.DeleteStatRow(static_cast<uint16_t>(row));
  if (key == Qt::Key_C && (modifiers & Qt::ControlModifier) && row >= 0 && row < kStatRows) {
    QApplication::clipboard()->setText(
        QString::fromStdString(table_.Cell(static_cast<uint16_t>(row), kColChirp)));
  }
}

bool TStatWin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StatGrid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    StatGridKeyDown(key->key(), key->modifiers());
    // The grid would copy its current cell over the chirp time just put on the clipboard.
    if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvoran
