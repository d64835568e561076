// The waterfall window shows its model's picture and turns its controls into calls on it.
#include "windows/waterfall_window.h"

#include <QClipboard>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "display/waterfall_controls.h"
#include "platform/text_colour.h"
#include "texts/number_text.h"
#include "widgets/fitted_font.h"

namespace zelvoran {
namespace {

// The units of the scales, written into the picture's left margin on the screen only: the
// plot, the scale, the tick rows and the saved or copied picture stay as they are.
void PaintUnits(QPainter& painter) {
  QFont font;
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(QColor(0x50, 0x50, 0x50));
  const QFontMetrics metrics(font);
  // Below the scale's top label "150", right-aligned with the scale's numbers at x = 25.
  const QString ms = QStringLiteral("ms");
  painter.drawText(25 - metrics.horizontalAdvance(ms), 17 + metrics.ascent(), ms);
  // Left of the axis, on the row of the hour labels.
  painter.drawText(1, 176 + metrics.ascent(), QStringLiteral("UTC"));
}

// Paints the waterfall's picture and reports the cursor over it.
class PictureView : public QWidget {
 public:
  PictureView(const QImage& image, std::function<void(int, int)> moved, QWidget* parent)
      : QWidget(parent), image_(image), moved_(std::move(moved)) {
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
    PaintUnits(painter);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    moved_(event->position().toPoint().x(), event->position().toPoint().y());
  }

 private:
  const QImage& image_;
  std::function<void(int, int)> moved_;
};

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(left, top, width, 16);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return label;
}

}  // namespace

TWfallBox::TWfallBox(Waterfall& waterfall, Dialogs& dialogs, MessageBoxes& boxes,
                     const SounderNaming* naming)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      waterfall_(waterfall),
      dialogs_(dialogs),
      boxes_(boxes),
      naming_(naming) {
  setWindowTitle(QStringLiteral("Waterfall Display"));
  // As large as 13 pixels while the captions and the longest readout and next-capture texts
  // fit their labels.
  setFont(FittedFont(font(), 13, 8,
                     {{QStringLiteral("Period"), 50},
                      {QStringLiteral("ChirpTime secs"), 101},
                      {QStringLiteral("86399.999 at 63.75 dB"), 144},
                      {QStringLiteral("next: 23:59:59"), 144}},
                     16));
  MainMenu1 = new QMenuBar(this);
  connect(MainMenu1->addAction(QStringLiteral("Close")), &QAction::triggered, this,
          &TWfallBox::Close1Click);
  connect(MainMenu1->addAction(QStringLiteral("Save")), &QAction::triggered, this,
          &TWfallBox::Save1Click);
  connect(MainMenu1->addAction(QStringLiteral("Copy")), &QAction::triggered, this,
          &TWfallBox::Copy1Click);
  connect(MainMenu1->addAction(QStringLiteral("Clear")), &QAction::triggered, this,
          &TWfallBox::Clear1Click);
  const int top = MainMenu1->sizeHint().height();
  MainMenu1->setGeometry(0, 0, kWaterfallWidth, top);
  setFixedSize(kWaterfallWidth, 230 + top);
  setMouseTracking(true);

  Image1 = new PictureView(
      waterfall_.picture(), [this](int x, int y) { Image1MouseMove(x, y); }, this);
  Image1->setGeometry(0, top, kWaterfallWidth, kWaterfallHeight);
  Label1 = MakeLabel(this, "Period", 0, top + 190, 50);
  ReadLbl = MakeLabel(this, "ChirpTime secs", 64, top + 190, 101);
  readout = MakeLabel(this, "", 182, top + 190, 144);
  nextlabel = MakeLabel(this, "", 182, top + 211, 144);
  PeriodEdit = new QLineEdit(QStringLiteral("300"), this);
  PeriodEdit->setGeometry(0, top + 208, 42, 22);
  PeriodEdit->setReadOnly(true);
  PeriodEdit->setFocusPolicy(Qt::ClickFocus);
  PeriodEdit->setCursor(Qt::ArrowCursor);
  QFont bold = PeriodEdit->font();
  bold.setBold(true);
  PeriodEdit->setFont(bold);
  PeriodEdit->installEventFilter(this);
  PeriodSpinUp = new QToolButton(this);
  PeriodSpinUp->setArrowType(Qt::UpArrow);
  PeriodSpinUp->setGeometry(41, top + 208, 20, 11);
  PeriodSpinUp->setToolTip(QStringLiteral("Select Period"));
  PeriodSpinDown = new QToolButton(this);
  PeriodSpinDown->setArrowType(Qt::DownArrow);
  PeriodSpinDown->setGeometry(41, top + 219, 20, 12);
  PeriodSpinDown->setToolTip(QStringLiteral("Select Period"));
  connect(PeriodSpinUp, &QToolButton::clicked, this, &TWfallBox::PeriodSpinUpClick);
  connect(PeriodSpinDown, &QToolButton::clicked, this, &TWfallBox::PeriodSpinDownClick);
  WFCenEdit = new QLineEdit(this);
  WFCenEdit->setGeometry(82, top + 208, 70, 22);
  WFCenEdit->setToolTip(QStringLiteral("ENTER updates ChirpTime"));
  WFCenEdit->installEventFilter(this);
  connect(WFCenEdit, &QLineEdit::textEdited, this, [this] { SetTextColour(WFCenEdit, Qt::red); });
  // The chirp time is first in the tab order and has the focus when the window opens.
  setTabOrder(WFCenEdit, PeriodSpinUp);
  setTabOrder(PeriodSpinUp, PeriodSpinDown);
  WFCenEdit->setFocus();
  FormCreate();
}

// The model was started with the receiver, idle or on the choice an earlier run left: the
// window shows it as it stands.
void TWfallBox::FormCreate() {
  PeriodEdit->setText(QString::number(waterfall_.Period()));
  const std::string chirp =
      waterfall_.ChirpMs >= 0 ? FixedText(waterfall_.ChirpMs / 1000.0L, 9, 3) : std::string();
  WFCenEdit->setText(QString::fromStdString(chirp));
  setWindowTitle(QString::fromStdString(WaterfallCaption(
      waterfall_, PeriodEdit->text().toStdString(), chirp, /*idleOnlyAtMinusOne=*/false)));
  nextlabel->setText(QString::fromStdString(waterfall_.nextLabel()));
}

void TWfallBox::PictureChanged() {
  Image1->update();
}

void TWfallBox::NextLabelChanged(const std::string& text) {
  nextlabel->setText(QString::fromStdString(text));
}

void TWfallBox::ShowChirpSettings() {
  PeriodEdit->setText(QString::number(waterfall_.Period()));
  const std::string chirp = ChirpTimeText(waterfall_);
  WFCenEdit->setText(QString::fromStdString(chirp));
  SetTextColour(WFCenEdit, Qt::black);
  setWindowTitle(QString::fromStdString(WaterfallCaption(
      waterfall_, PeriodEdit->text().toStdString(), chirp, /*idleOnlyAtMinusOne=*/false)));
}

void TWfallBox::ApplyChirpTime() {
  const ChirpEntry entry = zelvoran::ApplyChirpTime(waterfall_, WFCenEdit->text().toStdString());
  // The box shows the chirp time in force, so it is no longer text waiting to be taken.
  SetTextColour(WFCenEdit, Qt::black);
  WFCenEdit->setText(QString::fromStdString(entry.text));
  SetCaption(WaterfallCaption(waterfall_, PeriodEdit->text().toStdString(), entry.text,
                              /*idleOnlyAtMinusOne=*/false));
  if (!entry.accepted) boxes_.ErrorBox("Chirp time refused: " + entry.refusal);
}

void TWfallBox::PeriodChange() {
  PeriodEdit->setText(QString::number(waterfall_.Period()));
  SetCaption(WaterfallCaption(waterfall_, PeriodEdit->text().toStdString(),
                              WFCenEdit->text().toStdString(), /*idleOnlyAtMinusOne=*/true));
  if (ChirpBeyondPeriod(waterfall_)) SetTextColour(WFCenEdit, Qt::red);
  waterfall_.SetNextLabel("");
}

void TWfallBox::PeriodSpinDownClick() {
  if (PeriodDown(waterfall_)) PeriodChange();
}

void TWfallBox::PeriodSpinUpClick() {
  if (PeriodUp(waterfall_)) PeriodChange();
}

void TWfallBox::Image1MouseMove(int x, int y) {
  readout->setText(QString::fromStdString(ReadoutText(waterfall_, x, y)));
}

void TWfallBox::mouseMoveEvent(QMouseEvent* event) {
  readout->clear();  // the cursor is over the form, off the picture
  QWidget::mouseMoveEvent(event);
}

void TWfallBox::Copy1Click() {
  QGuiApplication::clipboard()->setImage(waterfall_.picture());
}

void TWfallBox::Save1Click() {
  const std::string today =
      QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toStdString();
  const auto path =
      dialogs_.ChooseFile({"Save Waterfall", PictureFileName(waterfall_, today, SounderName()),
                           "BMP files (*.bmp)", "bmp"});
  if (!path) return;
  if (!waterfall_.picture().save(QString::fromStdString(*path), "BMP")) {
    boxes_.ErrorBox("Cannot write the waterfall picture " + *path);
  }
}

void TWfallBox::Clear1Click() {
  if (boxes_.Ask("Clear this waterfall's picture? The hours it shows are lost.",
                 {"Clear", "Cancel"}, 1) != 0) {
    return;
  }
  waterfall_.ClearPicture();
}

void TWfallBox::Close1Click() {
  hide();
}

std::string TWfallBox::SounderName() const {
  if (naming_ == nullptr || waterfall_.ChirpMs < 0 || waterfall_.Period() <= 0 ||
      waterfall_.Period() > UINT16_MAX) {
    return "";
  }
  const auto match = naming_->Match(static_cast<uint16_t>(waterfall_.Period()),
                                    static_cast<long double>(waterfall_.ChirpMs) / 1000);
  return match ? naming_->SounderOf(*match).name : "";
}

void TWfallBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  const std::string name = caption == "Waterfall Display" ? "" : SounderName();
  setWindowTitle(QString::fromStdString(name.empty() ? caption : caption + "  " + name));
}

void TWfallBox::NamesChanged() {
  SetCaption(caption_);
}

bool TWfallBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PeriodEdit && event->type() == QEvent::FocusIn) {
    WFCenEdit->setFocus();  // the period cannot be typed
    return false;
  }
  if (watched == WFCenEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ApplyChirpTime();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvoran
