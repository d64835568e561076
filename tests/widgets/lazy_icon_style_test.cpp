// The style with its menu bar icon read late draws every icon as the style it stands for.
#include "widgets/lazy_icon_style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace zelvoran;

namespace {

QImage Painted(const QIcon& icon, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, image.rect());
  return image;
}

}  // namespace

class LazyIconStyleTest : public QObject {
  Q_OBJECT

 private slots:
  void iconsAreTheBaseStylesIcons() {
    LazyIconStyle style;
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowUp}) {
      const QIcon lazy = style.standardIcon(which);
      const QIcon base = style.baseStyle()->standardIcon(which);
      QVERIFY(!base.isNull());
      for (const int pixels : {16, 32}) {
        QCOMPARE(lazy.pixmap(pixels).toImage(), base.pixmap(pixels).toImage());
        QCOMPARE(Painted(lazy, pixels), Painted(base, pixels));
      }
      QCOMPARE(lazy.actualSize(QSize(64, 64)), base.actualSize(QSize(64, 64)));
    }
  }
};

QTEST_MAIN(LazyIconStyleTest)
#include "lazy_icon_style_test.moc"
