// The glyphs of a readout's characters (digits and their separators) in one font, laid out
// once, so that a readout made of them (the time, every second) is put together glyph by
// glyph instead of being laid out anew.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <array>
#include <optional>

namespace zelvoran {

class ReadoutGlyphs {
 public:
  static constexpr char16_t kCharacters[] = u"0123456789:.-+ ";
  static constexpr size_t kCount = sizeof kCharacters / sizeof kCharacters[0] - 1;

  // Composes nothing in a font where glyphs side by side would not stand where laying the
  // text out puts them (one that kerns its digits, or joins them).
  explicit ReadoutGlyphs(const QFont& font);

  // The text's glyphs on a baseline at y = 0 from x = 0, and their width; nothing when it
  // has a character beyond kCharacters.
  struct Composed {
    QGlyphRun run;
    qreal width = 0;
  };
  std::optional<Composed> Compose(const QString& text) const;
  // Whether the text has characters and every one is one of kCharacters.
  static bool Covers(const QString& text);
  // From the top of the text's line to its baseline.
  qreal ascent() const { return ascent_; }

 private:
  QRawFont raw_;
  std::array<quint32, kCount> glyphs_{};
  std::array<qreal, kCount> advances_{};
  bool composes_ = false;
  qreal ascent_ = 0;
};

}  // namespace zelvoran
