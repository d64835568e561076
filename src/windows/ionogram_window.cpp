// The list is rebuilt from the folder's names whenever the folder changes; the selection and the
// place within the selected sounder's ionograms are kept by sounder and file, not by row.
#include "windows/ionogram_window.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zelvoran {
namespace {

enum Column { kColName, kColPeriod, kColChirp, kColLatest, kColumns };
constexpr int kRescanDelayMs = 300;
constexpr int kFolderCheckMs = 2000;

QString UtcText(int64_t unixSeconds, const char* format) {
  return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toString(QString::fromLatin1(format));
}

QString SecondsText(double seconds, int decimals) {
  QString text = QString::number(seconds, 'f', decimals);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

bool SameSounder(const sdr::IonogramSeries& s, const std::pair<double, double>& key) {
  return s.periodS == key.first && std::fabs(s.chirpS - key.second) <= 0.002;
}

}  // namespace

TIonogramWin::TIonogramWin(std::function<std::string()> folder, std::function<QString()> awaited)
    : QWidget(nullptr, Qt::Window), folder_(std::move(folder)), awaited_(std::move(awaited)) {
  setWindowTitle(QStringLiteral("Ionograms"));
  resize(960, 560);

  SounderList = new QTableWidget(0, kColumns);
  SounderList->setHorizontalHeaderLabels({QStringLiteral("Sounder"), QStringLiteral("Period"),
                                          QStringLiteral("Chirp"), QStringLiteral("Latest UTC")});
  SounderList->verticalHeader()->hide();
  SounderList->setSelectionBehavior(QAbstractItemView::SelectRows);
  SounderList->setSelectionMode(QAbstractItemView::SingleSelection);
  SounderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SounderList->horizontalHeader()->setStretchLastSection(true);
  SounderList->setWordWrap(false);
  SounderList->installEventFilter(this);
  connect(SounderList, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!filling_) SelectionChanged();
  });

  Picture = new QLabel;
  Picture->setAlignment(Qt::AlignCenter);
  Picture->setMinimumSize(200, 140);
  Picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Status = new QLabel;
  Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  EarlierButton = new QPushButton(QStringLiteral("< &Earlier"));
  LaterButton = new QPushButton(QStringLiteral("&Later >"));
  LatestButton = new QPushButton(QStringLiteral("La&test >|"));
  for (QPushButton* b : {EarlierButton, LaterButton, LatestButton}) b->setFocusPolicy(Qt::NoFocus);
  connect(EarlierButton, &QPushButton::clicked, this, &TIonogramWin::Earlier);
  connect(LaterButton, &QPushButton::clicked, this, &TIonogramWin::Later);
  connect(LatestButton, &QPushButton::clicked, this, &TIonogramWin::Latest);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(EarlierButton);
  buttons->addWidget(LaterButton);
  buttons->addWidget(LatestButton);
  buttons->addWidget(Status, 1);
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(Picture, 1);
  rightLayout->addLayout(buttons);
  auto* splitter = new QSplitter;
  splitter->addWidget(SounderList);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({330, 630});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

  rescanSoon_.setSingleShot(true);
  rescanSoon_.setInterval(kRescanDelayMs);
  connect(&rescanSoon_, &QTimer::timeout, this, &TIonogramWin::Rescan);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (isVisible()) rescanSoon_.start();
  });
  folderCheck_.setInterval(kFolderCheckMs);
  connect(&folderCheck_, &QTimer::timeout, this, [this] {
    if (!isVisible()) return;
    const std::string before = watched_;
    WatchFolder();
    if (watched_ != before) {
      Rescan();
    } else if (series_.empty()) {
      ShowNothing(NothingYetText());  // the reason moves on with the table
    }
  });
  folderCheck_.start();
  ShowNothing(QStringLiteral("No ionograms yet"));
}

void TIonogramWin::WatchFolder() {
  const std::string folder = folder_();
  std::error_code failed;
  const bool there = std::filesystem::is_directory(folder, failed);
  const std::string wanted = there ? folder : std::string();
  if (wanted == watched_) return;
  if (!watched_.empty()) watcher_.removePath(QString::fromStdString(watched_));
  watched_ = wanted;
  if (!watched_.empty()) watcher_.addPath(QString::fromStdString(watched_));
}

std::string TIonogramWin::PathOf(const std::string& name) const {
  return (std::filesystem::path(watched_) / name).string();
}

void TIonogramWin::Rescan() {
  WatchFolder();
  std::vector<std::string> names;
  if (!watched_.empty()) {
    const QStringList listed = QDir(QString::fromStdString(watched_))
                                   .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::NoSort);
    names.reserve(static_cast<size_t>(listed.size()));
    for (const QString& name : listed) names.push_back(name.toStdString());
  }
  series_ = sdr::GatherIonograms(names);
  FillList();
}

QString TIonogramWin::SounderName(const sdr::IonogramName& file) {
  auto known = names_.find(file.name);
  if (known != names_.end()) return known->second;
  QImageReader reader(QString::fromStdString(PathOf(file.name)));
  const QString name = reader.text(QStringLiteral("sounder"));
  names_.emplace(file.name, name);
  return name;
}

void TIonogramWin::FillList() {
  filling_ = true;
  SounderList->setRowCount(static_cast<int>(series_.size()));
  int selectedRow = -1;
  for (size_t i = 0; i < series_.size(); ++i) {
    const sdr::IonogramSeries& s = series_[i];
    const sdr::IonogramName& latest = s.files.back();
    const QString cells[kColumns] = {SounderName(latest), SecondsText(s.periodS, 3),
                                     SecondsText(s.chirpS, 6),
                                     UtcText(latest.startUnix, "yyyy-MM-dd HH:mm:ss")};
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c != kColName) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      SounderList->setItem(static_cast<int>(i), c, item);
    }
    if (selected_ && SameSounder(s, *selected_)) selectedRow = static_cast<int>(i);
  }
  SounderList->resizeColumnsToContents();
  if (selectedRow < 0 && !series_.empty()) selectedRow = 0;
  if (selectedRow >= 0) SounderList->selectRow(selectedRow);
  filling_ = false;

  const sdr::IonogramSeries* s = Selected();
  if (s == nullptr) {
    selected_.reset();
    ShowNothing(NothingYetText());
    return;
  }
  const bool sameSounder = selected_ && SameSounder(*s, *selected_);
  selected_ = std::make_pair(s->periodS, s->chirpS);
  const int last = static_cast<int>(s->files.size()) - 1;
  if (!sameSounder || followLatest_ || shown_ > last) {
    ShowFrom(last, -1);
  } else {
    ShowFrom(shown_, -1);
  }
}

const sdr::IonogramSeries* TIonogramWin::Selected() const {
  const int row = SounderList->currentRow();
  if (row < 0 || row >= static_cast<int>(series_.size())) return nullptr;
  return &series_[static_cast<size_t>(row)];
}

void TIonogramWin::SelectionChanged() {
  const sdr::IonogramSeries* s = Selected();
  if (s == nullptr) return;
  selected_ = std::make_pair(s->periodS, s->chirpS);
  ShowFrom(static_cast<int>(s->files.size()) - 1, -1);
}

void TIonogramWin::ShowFrom(int at, int step) {
  const sdr::IonogramSeries* s = Selected();
  if (s == nullptr) return;
  const int count = static_cast<int>(s->files.size());
  QStringList skipped;
  for (int i = at; i >= 0 && i < count; i += step) {
    const sdr::IonogramName& file = s->files[static_cast<size_t>(i)];
    if (unreadable_.count(file.name) == 0) {
      QImageReader reader(QString::fromStdString(PathOf(file.name)));
      QImage image = reader.read();
      if (!image.isNull()) {
        picture_ = std::move(image);
        shown_ = i;
        followLatest_ = i == count - 1;
        FitPicture();
        QString text = QStringLiteral("%1 of %2, %3 UTC")
                           .arg(i + 1)
                           .arg(count)
                           .arg(UtcText(file.startUnix, "yyyy-MM-dd HH:mm:ss"));
        if (!skipped.isEmpty()) {
          text += QStringLiteral("; skipped, does not read: ") + skipped.join(QStringLiteral(", "));
        }
        Status->setText(text);
        EarlierButton->setEnabled(i > 0);
        LaterButton->setEnabled(i < count - 1);
        LatestButton->setEnabled(i < count - 1);
        return;
      }
      unreadable_.insert(file.name);
    }
    skipped << QString::fromStdString(file.name);
  }
  // Nothing that reads that way: what was shown stays, the word says why it did not move.
  if (shown_ >= 0 && shown_ < count && !picture_.isNull()) {
    Status->setText(QStringLiteral("Skipped, does not read: ") +
                    skipped.join(QStringLiteral(", ")));
    return;
  }
  ShowNothing(QStringLiteral("Does not read: ") + skipped.join(QStringLiteral(", ")));
}

void TIonogramWin::ShowNothing(const QString& why) {
  picture_ = QImage();
  shown_ = -1;
  Picture->clear();
  Picture->setText(why);
  Status->setText(why);
  EarlierButton->setEnabled(false);
  LaterButton->setEnabled(false);
  LatestButton->setEnabled(false);
}

QString TIonogramWin::NothingYetText() const {
  QStringList why;
  if (awaited_) why << awaited_();
  if (watched_.empty()) why << QStringLiteral("no folder ") + QString::fromStdString(folder_());
  why.removeAll(QString());
  if (why.isEmpty()) return QStringLiteral("No ionograms yet");
  return QStringLiteral("No ionograms yet: ") + why.join(QStringLiteral("; "));
}

void TIonogramWin::Earlier() {
  if (shown_ > 0) ShowFrom(shown_ - 1, -1);
}

void TIonogramWin::Later() {
  if (shown_ >= 0) ShowFrom(shown_ + 1, +1);
}

void TIonogramWin::Earliest() {
  if (shown_ > 0) ShowFrom(0, +1);
}

void TIonogramWin::Latest() {
  if (const sdr::IonogramSeries* s = Selected()) {
    ShowFrom(static_cast<int>(s->files.size()) - 1, -1);
  }
}

void TIonogramWin::FitPicture() {
  if (picture_.isNull()) return;
  Picture->setPixmap(QPixmap::fromImage(
      picture_.scaled(Picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TIonogramWin::StepKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      Earlier();
      return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
      Later();
      return true;
    case Qt::Key_Home:
      Earliest();
      return true;
    case Qt::Key_End:
      Latest();
      return true;
    default:
      return false;
  }
}

void TIonogramWin::keyPressEvent(QKeyEvent* event) {
  if (!StepKey(event->key())) QWidget::keyPressEvent(event);
}

// The list would take these keys for its own columns and rows: they step through time instead,
// Up and Down still choose the sounder.
bool TIonogramWin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SounderList && event->type() == QEvent::KeyPress) {
    return StepKey(static_cast<QKeyEvent*>(event)->key());
  }
  return QWidget::eventFilter(watched, event);
}

void TIonogramWin::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Rescan();
}

void TIonogramWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitPicture();
}

}  // namespace zelvoran
