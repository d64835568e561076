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
#include <array>
#include <fstream>
#include <tuple>

#include "app/heard_sounders.h"
#include "platform/clock_text.h"
#include "texts/number_text.h"
#include "widgets/fitted_font.h"

namespace zelvoran {
namespace {

constexpr int kColumnWidths[kStatColumns] = {45, 90, 48, 48, 48};
// The catalogue's columns after the table's five.
enum NameColumn { kColSounder = kStatColumns, kColDelay, kColKm, kGridColumns };
constexpr int kNameWidths[] = {90, 52, 45};
constexpr int kFiveColumnsWindow = 307;
constexpr int kFiveColumnsGrid = 302;
constexpr int kRowHeight = 16;
constexpr int kLongestSounderName = 60;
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

TStatWin::TStatWin(StatTable& table, Dialogs& dialogs, MessageBoxes& boxes, StatReportSource source,
                   SounderNaming& naming)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      table_(table),
      dialogs_(dialogs),
      boxes_(boxes),
      source_(std::move(source)),
      naming_(naming) {
  setWindowTitle(QStringLiteral("Chirp Statistics"));
  MainMenu1 = new QMenuBar(this);
  connect(MainMenu1->addAction(QStringLiteral("Close")), &QAction::triggered, this,
          &TStatWin::Close1Click);
  connect(MainMenu1->addAction(QStringLiteral("Save")), &QAction::triggered, this,
          &TStatWin::Save1Click);
  connect(MainMenu1->addAction(QStringLiteral("Clear")), &QAction::triggered, this,
          &TStatWin::Clear1Click);
  connect(MainMenu1->addAction(QStringLiteral("Name this sounder\u2026")), &QAction::triggered,
          this, &TStatWin::NameSounder1Click);
  const int top = MainMenu1->sizeHint().height();
  menuHeight_ = top;

  Label1 = new QLabel(QStringLiteral("Period  Chirp               First     Last    Count"), this);
  Label1->setGeometry(0, top, 307, 16);
  Label1->setFont(FittedFont(Label1->font(), 13, 7, {{Label1->text(), 307}}, 16));
  int x = kFiveColumnsWindow - 5;
  for (auto [label, text, width] : {std::tuple{&SounderLbl, "Sounder", kNameWidths[0]},
                                    {&DelayLbl, "Delay", kNameWidths[1]},
                                    {&KmLbl, "km", kNameWidths[2]}}) {
    *label = new QLabel(QString::fromLatin1(text), this);
    (*label)->setGeometry(x + 2, top, width - 2, 16);
    (*label)->setFont(Label1->font());
    x += width;
  }
  StatGrid = new QTableWidget(kStatRows, kGridColumns, this);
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
  StatGrid->setToolTip(QStringLiteral("Enter or a double click shows the row in a waterfall"));
  connect(StatGrid, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { OpenRowInWaterfall(row); });
  for (int r = 0; r < kStatRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) StatGrid->setItem(r, c, new QTableWidgetItem);
  }
  FormCreate();
}

// The table was started with the receiver, empty or with the rows an earlier run left: the
// window shows it as it stands.
void TStatWin::FormCreate() {
  SetCaption(table_.Caption());  // the main window only starts forwarding captions later
  for (int c = 0; c < kStatColumns; ++c) StatGrid->setColumnWidth(c, kColumnWidths[c]);
  for (int c = kStatColumns; c < kGridColumns; ++c) {
    StatGrid->setColumnWidth(c, kNameWidths[c - kStatColumns]);
  }
  ShowCells();
}

void TStatWin::FitColumns(bool withKm) {
  fittedWithKm_ = withKm;
  const int extra = kNameWidths[0] + kNameWidths[1] + (withKm ? kNameWidths[2] : 0);
  StatGrid->setColumnHidden(kColKm, !withKm);
  KmLbl->setVisible(withKm);
  MainMenu1->setGeometry(0, 0, kFiveColumnsWindow + extra, menuHeight_);
  StatGrid->setGeometry(0, menuHeight_ + 18, kFiveColumnsGrid + extra, 330);
  setFixedSize(kFiveColumnsWindow + extra, 352 + menuHeight_);
}

void TStatWin::ShowNames() {
  const bool withKm = naming_.Station().has_value();
  if (fittedWithKm_ != withKm) FitColumns(withKm);
  for (uint16_t r = 0; r < kStatRows; ++r) {
    std::array<QString, 3> texts;
    if (r < table_.StatCount()) {
      if (const auto match = naming_.Match(table_.Row(r).Period, table_.Row(r).Phase)) {
        texts = {QString::fromStdString(naming_.SounderOf(*match).name),
                 QString::fromStdString(PathDelayText(match->delayNs)),
                 match->km ? QString::fromStdString(KmText(*match->km)) : QString()};
      }
    }
    for (int c = kStatColumns; c < kGridColumns; ++c) {
      QTableWidgetItem* item = StatGrid->item(r, c);
      if (item->text() != texts[c - kStatColumns]) item->setText(texts[c - kStatColumns]);
    }
  }
}

void TStatWin::ShowCells() {
  for (uint16_t r = 0; r < kStatRows; ++r) {
    for (int c = 0; c < kStatColumns; ++c) {
      const QString text = QString::fromStdString(table_.Cell(r, c));
      if (StatGrid->item(r, c)->text() != text) StatGrid->item(r, c)->setText(text);
    }
  }
  ShowNames();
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
  const auto named = [this](const StatRow& row) { return naming_.ReportText(row); };
  for (const std::string& line : table_.Report(source_.mainCaption(), ComputerClockText(),
                                               source_.ppsTime(), source_.usbFrequency(), named)) {
    out << line << "\r\n";
  }
  out.close();
  if (!out) boxes_.ErrorBox("Cannot write the statistics report " + *path);
}

void TStatWin::OpenRowInWaterfall(int row) {
  if (!openWaterfall_ || row < 0 || row >= table_.StatCount()) return;
  const StatRow& sounder = table_.Row(static_cast<uint16_t>(row));
  openWaterfall_(sounder.Period, sounder.Phase);
}

void TStatWin::NameSounder1Click() {
  const int row = StatGrid->currentRow();
  if (row < 0 || row >= table_.StatCount()) {
    boxes_.InformationBox("Select the row of the sounder to name first.");
    return;
  }
  const StatRow& r = table_.Row(static_cast<uint16_t>(row));
  const std::string heard =
      std::to_string(r.Period) + ":" + table_.Cell(static_cast<uint16_t>(row), kColChirp);
  const auto name = dialogs_.InputText("Name this sounder", "Name of the sounder heard at " + heard,
                                       "", kLongestSounderName);
  if (!name || name->empty()) return;
  const auto delay = dialogs_.InputText(
      "Name this sounder", "Path delay to take off its chirp time, ms", "0", kLongestSounderName);
  if (!delay) return;
  const auto ms = RegionalTextToReal(*delay);
  if (!ms) {
    boxes_.ErrorBox("The path delay \"" + *delay + "\" is not a number of milliseconds.");
    return;
  }
  const auto refused =
      naming_.catalogue().PutUserRow(std::nullopt, EntryForRow(r, *name, *ms / 1000));
  if (refused) {
    boxes_.ErrorBox("Cannot name this sounder: " + *refused);
    return;
  }
  ShowNames();
}

void TStatWin::StatGridKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const int row = StatGrid->currentRow();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) OpenRowInWaterfall(row);
  if (key == Qt::Key_N && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    NameSounder1Click();
  }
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
