// The menu bar's overflow icon, taken from the base style when it is first drawn.
#include "widgets/lazy_icon_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace zelvoran {
namespace {

// The base style's icon, taken from it at the first use.
class LazyIcon : public QIconEngine {
 public:
  LazyIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, 1.0, mode, state);  // the size asked for is in device pixels
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QIconEngine* clone() const override { return new LazyIcon(*this); }

 private:
  const QIcon& Icon() {
    if (!taken_ && style_) icon_ = style_->standardIcon(which_);
    taken_ = true;
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool taken_ = false;
};

}  // namespace

QIcon LazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton) return QIcon(new LazyIcon(baseStyle(), icon));
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace zelvoran
