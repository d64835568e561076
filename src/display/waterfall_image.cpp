// The waterfall's picture as an image of the Qt library, for the windows and the picture
// files; kept apart from the capture so that a program that only captures and saves BMP files
// (the replay) does not load the image library.
#include <QImage>
#include <cstring>

#include "display/waterfall.h"

namespace zelvoran {
namespace {

constexpr size_t kPictureBytes = sizeof(uint32_t) * kWaterfallWidth * kWaterfallHeight;

struct ImageMirror : Waterfall::Mirror {
  // A new image at every refresh: a copy taken of the last one keeps what it showed.
  void Refresh(const uint32_t* pixels) override {
    QImage fresh(kWaterfallWidth, kWaterfallHeight, QImage::Format_RGB32);
    fresh.setDotsPerMeterX(kPictureDotsPerMetre);
    fresh.setDotsPerMeterY(kPictureDotsPerMetre);
    std::memcpy(fresh.bits(), pixels, kPictureBytes);
    image = std::move(fresh);
  }
  QImage image;
};

}  // namespace

const QImage& Waterfall::picture() const {
  if (!mirror_) mirror_ = std::make_unique<ImageMirror>();
  mirror_->Refresh(pixels_.data());
  return static_cast<ImageMirror&>(*mirror_).image;
}

bool Waterfall::RestorePicture(const QImage& picture, long double column, int16_t lastHour,
                               const std::string& nextLabel) {
  if (picture.width() != kWaterfallWidth || picture.height() != kWaterfallHeight) return false;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < kWaterfallHeight; ++y) {
    std::memcpy(PixelRow(y), image.constScanLine(y), sizeof(uint32_t) * kWaterfallWidth);
  }
  Column = column;
  LastHour = lastHour;
  Row = -1;
  SetNextLabel(nextLabel);
  PictureChanged();
  return true;
}

}  // namespace zelvoran
