// The numbers go as locale-free texts that read back to the same value: a column position
// that came back even slightly off would change the widths of the columns that follow.
#include "display/waterfall_picture_file.h"

#include <QBuffer>
#include <QImage>
#include <charconv>
#include <cstring>

namespace zelvoran {
namespace {

constexpr const char* kColumnKey = "Zelvoran-Column";
constexpr const char* kLastHourKey = "Zelvoran-LastHour";
constexpr const char* kNextKey = "Zelvoran-Next";
constexpr const char* kWrittenKey = "Zelvoran-Written";
// A finished capture may leave the column one step of the longest period past the plot.
constexpr long double kMostColumn = kPlotRight - kPlotLeft + INT16_MAX / 300 + 1;

template <class Number>
QString NumberText(Number value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
}

// The whole text as a number, nothing for anything else.
template <class Number>
std::optional<Number> TextNumber(const QString& text) {
  const std::string bytes = text.toStdString();
  Number value{};
  const char* end = bytes.data() + bytes.size();
  const auto result = std::from_chars(bytes.data(), end, value);
  if (bytes.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

}  // namespace

QByteArray WaterfallPictureFile(const Waterfall& w, int64_t writtenUtcMs) {
  QImage image = w.picture();
  image.setText(kColumnKey, NumberText(w.Column));
  image.setText(kLastHourKey, NumberText(w.LastHour));
  image.setText(kNextKey, QString::fromStdString(w.nextLabel()));
  image.setText(kWrittenKey, NumberText(writtenUtcMs));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::optional<int64_t> RestoreWaterfallPicture(Waterfall& w, const QByteArray& file,
                                               std::string& problem) {
  QImage image;
  if (!image.loadFromData(file, "PNG")) {
    problem = "not a PNG picture";
    return std::nullopt;
  }
  const auto column = TextNumber<long double>(image.text(kColumnKey));
  const auto lastHour = TextNumber<int16_t>(image.text(kLastHourKey));
  const auto written = TextNumber<int64_t>(image.text(kWrittenKey));
  if (!column || !lastHour || !written) {
    problem = "no capture position in the picture";
    return std::nullopt;
  }
  // Where a capture can stand, and an hour of the day or none.
  if (!(*column >= 0 && *column <= kMostColumn) || *lastHour < -1 || *lastHour > 23) {
    problem = "a capture position out of the picture";
    return std::nullopt;
  }
  const std::string next = image.text(kNextKey).left(32).toStdString();
  if (!w.RestorePicture(image, *column, *lastHour, next)) {
    problem = "a picture of another size";
    return std::nullopt;
  }
  return *written;
}

}  // namespace zelvoran
