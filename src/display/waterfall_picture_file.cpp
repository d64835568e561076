// The numbers go as locale-free texts that read back to the same value: a column position
// that came back even slightly off would change the widths of the columns that follow.
#include "display/waterfall_picture_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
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

// Every chunk of the PNG lies within the file. The PNG reader takes a chunk's length from its
// header and makes room for it before it reads it: a short file claiming a chunk of 2 GB would
// have it make room for 2 GB.
bool ChunksWithinFile(const QByteArray& file) {
  constexpr qsizetype kSignature = 8;
  constexpr qsizetype kChunkFrame = 12;  // length, type and check sum
  qsizetype at = kSignature;
  while (at + kChunkFrame <= file.size()) {
    const auto byte = [&](qsizetype i) {
      return static_cast<uint32_t>(static_cast<uint8_t>(file[i]));
    };
    const uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (length > static_cast<uint32_t>(file.size() - at - kChunkFrame)) return false;
    at += kChunkFrame + static_cast<qsizetype>(length);
  }
  return at == file.size();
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
  if (!file.startsWith("\x89PNG\r\n\x1a\n") || !ChunksWithinFile(file)) {
    problem = "not a PNG picture";
    return std::nullopt;
  }
  // The size is read from the header first: a file that claims a huge picture is refused
  // before anything is made for it.
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "PNG");
  const QSize size = reader.size();
  if (!size.isValid()) {
    problem = "not a PNG picture";
    return std::nullopt;
  }
  if (size != QSize(kWaterfallWidth, kWaterfallHeight)) {
    problem = "a picture of another size";
    return std::nullopt;
  }
  const QImage image = reader.read();
  if (image.isNull()) {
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
