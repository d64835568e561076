// The grid is filled anew from the catalogue on every change: it holds a few dozen rows.
#include "windows/sounders_window.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QTableWidget>
#include <array>

#include "app/heard_sounders.h"
#include "catalogue/great_circle.h"
#include "catalogue/sounder_match.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

enum Column { kName, kSchedule, kKm, kBearing, kLast, kCount, kDelay, kFrom, kSource, kColumns };
constexpr std::array<const char*, kColumns> kHeaders = {
    "Name", "Schedule", "km", "Bearing", "Last", "Count", "Delay", "From", "Source"};
constexpr std::array<int, kColumns> kWidths = {110, 100, 50, 58, 48, 48, 58, 60, 200};

std::array<std::string, kColumns> RowTexts(const Sounder& s, const std::optional<GeoPoint>& station,
                                           const std::optional<HeardSounder>& heard) {
  std::array<std::string, kColumns> texts;
  texts[kName] = s.name;
  texts[kSchedule] = ScheduleText(s);
  if (station && s.position) {
    const GreatCircle path = PathBetween(*station, *s.position);
    texts[kKm] = KmText(path.km);
    texts[kBearing] = std::to_string(Round(path.bearing) % 360) + "\u00B0";
  }
  if (heard) {
    texts[kLast] = heard->last;
    texts[kCount] = std::to_string(heard->count);
    texts[kDelay] = PathDelayText(heard->delayNs);
  }
  texts[kFrom] = s.origin == CatalogueOrigin::kUser ? "yours" : "shipped";
  texts[kSource] = s.source;
  return texts;
}

}  // namespace

SounderEntry EntryOf(const Sounder& s) {
  return {s.name, ScheduleText(s), s.positionText, s.operatorName, s.source, s.notes};
}

TSoundersWin::TSoundersWin(SounderNaming& naming, const StatTable& table, MessageBoxes& boxes,
                           RowEditor editor)
    : QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      naming_(naming),
      table_(table),
      boxes_(boxes),
      editor_(std::move(editor)) {
  setWindowTitle(QStringLiteral("Sounders"));
  MainMenu1 = new QMenuBar(this);
  connect(MainMenu1->addAction(QStringLiteral("Close")), &QAction::triggered, this,
          &TSoundersWin::Close1Click);
  connect(MainMenu1->addAction(QStringLiteral("Add\u2026")), &QAction::triggered, this,
          &TSoundersWin::Add1Click);
  connect(MainMenu1->addAction(QStringLiteral("Edit\u2026")), &QAction::triggered, this,
          &TSoundersWin::Edit1Click);
  connect(MainMenu1->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
          &TSoundersWin::Delete1Click);
  const int top = MainMenu1->sizeHint().height();
  int width = 2;
  for (int w : kWidths) width += w;
  MainMenu1->setGeometry(0, 0, width + 18, top);
  SounderGrid = new QTableWidget(0, kColumns, this);
  SounderGrid->setGeometry(0, top, width + 18, 320);
  QStringList headers;
  for (const char* h : kHeaders) headers << QString::fromUtf8(h);
  SounderGrid->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < kColumns; ++c) SounderGrid->setColumnWidth(c, kWidths[c]);
  SounderGrid->verticalHeader()->hide();
  SounderGrid->verticalHeader()->setDefaultSectionSize(18);
  SounderGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SounderGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SounderGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(SounderGrid, &QTableWidget::cellDoubleClicked, this, &TSoundersWin::Edit1Click);
  setFixedSize(width + 18, top + 320);
  ShowRows();
}

void TSoundersWin::ShowRows() {
  const auto& sounders = naming_.catalogue().Sounders();
  const auto heard = HeardSounders(table_, naming_);
  const auto station = naming_.Station();
  SounderGrid->setRowCount(static_cast<int>(sounders.size()));
  for (size_t r = 0; r < sounders.size(); ++r) {
    const auto texts = RowTexts(sounders[r], station, heard[r]);
    for (int c = 0; c < kColumns; ++c) {
      const QString text = QString::fromStdString(texts[static_cast<size_t>(c)]);
      QTableWidgetItem* item = SounderGrid->item(static_cast<int>(r), c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        if (c == kKm || c == kBearing || c == kCount || c == kDelay) {
          item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        SounderGrid->setItem(static_cast<int>(r), c, item);
      }
      if (item->text() != text) item->setText(text);  // the selection stays where it is
    }
  }
  setWindowTitle(QStringLiteral("Sounders [%1]").arg(sounders.size()));
}

const Sounder* TSoundersWin::SelectedSounder() const {
  const int row = SounderGrid->currentRow();
  const auto& sounders = naming_.catalogue().Sounders();
  if (row < 0 || static_cast<size_t>(row) >= sounders.size()) return nullptr;
  return &sounders[static_cast<size_t>(row)];
}

bool TSoundersWin::Put(std::optional<int> line, const std::optional<SounderEntry>& entry) {
  if (!entry) return false;
  if (const auto refused = naming_.catalogue().PutUserRow(line, *entry)) {
    boxes_.ErrorBox("The sounder was not written: " + *refused);
    return false;
  }
  ShowRows();
  return true;
}

void TSoundersWin::Close1Click() {
  hide();
}

void TSoundersWin::Add1Click() {
  SounderEntry start;
  start.schedule = "300:";
  Put(std::nullopt, editor_("Add a sounder", start));
}

void TSoundersWin::Edit1Click() {
  const Sounder* s = SelectedSounder();
  if (s == nullptr) {
    boxes_.InformationBox("Select the sounder to edit first.");
    return;
  }
  const bool own = s->origin == CatalogueOrigin::kUser;
  const int line = s->line;
  const auto entry =
      editor_(own ? "Edit your sounder" : "Edit as a sounder of your own", EntryOf(*s));
  Put(own ? std::optional<int>(line) : std::nullopt, entry);
}

void TSoundersWin::Delete1Click() {
  const Sounder* s = SelectedSounder();
  if (s == nullptr) {
    boxes_.InformationBox("Select the sounder to delete first.");
    return;
  }
  if (s->origin != CatalogueOrigin::kUser) {
    boxes_.InformationBox(s->name +
                          " is in the shipped catalogue, which stays as it is; a row of your own "
                          "with its name and period replaces it.");
    return;
  }
  const std::string name = s->name;
  const int line = s->line;
  if (boxes_.Ask("Delete " + name + " from your sounders?", {"Delete", "Cancel"}, 1) != 0) return;
  if (const auto refused = naming_.catalogue().DeleteUserRow(line)) {
    boxes_.ErrorBox("The sounder was not deleted: " + *refused);
    return;
  }
  ShowRows();
}

}  // namespace zelvoran
