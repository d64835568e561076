// The box stands where a read-only line edit stood: its text at the line edit's place, left
// and in the middle, clipped to the box's contents; a text too long shows its end.
#include "widgets/readout_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace zelvoran {
namespace {

// A line edit's margins around its text, inside the frame.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

}  // namespace

ReadoutBox::ReadoutBox(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  laidOut_.setTextFormat(Qt::PlainText);
  LayOut();
}

void ReadoutBox::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  if (!glyphs_ && ReadoutGlyphs::Covers(text_)) glyphs_.emplace(font());
  LayOut();
  update();
}

QSize ReadoutBox::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin,
                   std::max(metrics.height(), 14) + 2 * kVerticalMargin);
  const QStyleOptionFrame option = FrameOption();
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QStyleOptionFrame ReadoutBox::FrameOption() const {
  QStyleOptionFrame option;
  option.initFrom(this);
  option.rect = rect();
  option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
  option.state &= ~QStyle::State_HasFocus;  // the box hands the focus on
  option.features = QStyleOptionFrame::None;
  return option;
}

void ReadoutBox::LayOut() {
  const QFontMetrics metrics = fontMetrics();
  composed_ = glyphs_ ? glyphs_->Compose(text_) : std::nullopt;
  if (composed_) {
    textWidth_ = composed_->width;
    textHeight_ = metrics.height();  // digits stand within the line
    return;
  }
  laidOut_.setText(text_);
  laidOut_.prepare(QTransform(), font());
  textWidth_ = laidOut_.size().width();
  textHeight_ = std::max(metrics.boundingRect(text_).height(), metrics.height());
}

const QPixmap& ReadoutBox::Frame() {
  const qreal ratio = devicePixelRatioF();
  if (!frame_.isNull() && frame_.devicePixelRatio() == ratio) return frame_;
  frame_ = QPixmap(size() * ratio);
  frame_.setDevicePixelRatio(ratio);
  frame_.fill(Qt::transparent);
  QPainter painter(&frame_);
  const QStyleOptionFrame option = FrameOption();
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  return frame_;
}

void ReadoutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, Frame());
  const QStyleOptionFrame option = FrameOption();
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  painter.setClipRect(contents);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::Text));
  const int top = contents.y() + (contents.height() - textHeight_ + 1) / 2;
  // A text too long for the box shows its end, as a line edit shows its cursor's side.
  const int room = contents.width() - 2 * kHorizontalMargin;
  const int width = qRound(textWidth_);
  const int left = contents.x() + kHorizontalMargin - (width + 1 > room ? width - room + 1 : 0);
  if (composed_) {
    painter.drawGlyphRun(QPointF(left, top + glyphs_->ascent()), composed_->run);
  } else {
    painter.drawStaticText(left, top, laidOut_);
  }
}

void ReadoutBox::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
      glyphs_.reset();
      LayOut();
      [[fallthrough]];
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
      frame_ = QPixmap();
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

void ReadoutBox::resizeEvent(QResizeEvent* event) {
  frame_ = QPixmap();
  QWidget::resizeEvent(event);
}

}  // namespace zelvoran
