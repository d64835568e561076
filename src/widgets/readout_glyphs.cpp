// Whether the font composes is found by laying out every pair of the characters once and
// comparing each glyph's place with the sum of the advances before it.
#include "widgets/readout_glyphs.h"

#include <QTextLayout>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace zelvoran {
namespace {

// Closer than this, two places are the same pixel for any rendering.
constexpr qreal kSamePlace = 1.0 / 64;

std::optional<size_t> IndexOf(QChar c) {
  for (size_t i = 0; i < ReadoutGlyphs::kCount; ++i) {
    if (c.unicode() == ReadoutGlyphs::kCharacters[i]) return i;
  }
  return std::nullopt;
}

}  // namespace

ReadoutGlyphs::ReadoutGlyphs(const QFont& font) : raw_(QRawFont::fromFont(font)) {
  const QString characters = QString::fromUtf16(kCharacters, kCount);
  const QVector<quint32> glyphs = raw_.glyphIndexesForString(characters);
  if (!raw_.isValid() || glyphs.size() != static_cast<qsizetype>(kCount)) return;
  const QVector<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
  for (size_t i = 0; i < kCount; ++i) {
    if (glyphs[static_cast<qsizetype>(i)] == 0) return;  // a character the font lacks
    glyphs_[i] = glyphs[static_cast<qsizetype>(i)];
    advances_[i] = advances[static_cast<qsizetype>(i)].x();
  }
  QString pairs;
  for (const QChar a : characters) {
    for (const QChar b : characters) pairs.append(a).append(b);
  }
  QTextLayout layout(pairs, font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  ascent_ = line.ascent();
  QVector<quint32> laidGlyphs;
  QVector<QPointF> laidPlaces;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    laidGlyphs += run.glyphIndexes();
    laidPlaces += run.positions();
  }
  if (laidGlyphs.size() != pairs.size()) return;
  const qreal origin = laidPlaces.isEmpty() ? 0 : laidPlaces[0].x();
  qreal x = 0;
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    const size_t k = *IndexOf(pairs[i]);
    if (laidGlyphs[i] != glyphs_[k] || std::abs(laidPlaces[i].x() - origin - x) > kSamePlace) {
      return;
    }
    x += advances_[k];
  }
  composes_ = true;
}

bool ReadoutGlyphs::Covers(const QString& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return IndexOf(c).has_value(); });
}

std::optional<ReadoutGlyphs::Composed> ReadoutGlyphs::Compose(const QString& text) const {
  if (!composes_) return std::nullopt;
  QVector<quint32> glyphs;
  QVector<QPointF> places;
  glyphs.reserve(text.size());
  places.reserve(text.size());
  qreal x = 0;
  for (const QChar c : text) {
    const auto k = IndexOf(c);
    if (!k) return std::nullopt;
    glyphs.append(glyphs_[*k]);
    places.append(QPointF(x, 0));
    x += advances_[*k];
  }
  Composed composed;
  composed.run.setRawFont(raw_);
  composed.run.setGlyphIndexes(glyphs);
  composed.run.setPositions(places);
  composed.width = x;
  return composed;
}

}  // namespace zelvoran
