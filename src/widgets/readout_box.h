// A readout the program sets and the user only reads (the time, the level): a sunken box
// drawn as the style draws a read-only line edit, with one line of text. The time changes
// every second while the receiver listens, so the box puts a text of digits together from
// glyphs laid out once per font, lays any other text out once per change (QStaticText keeps
// the glyphs' places), and draws its frame once per size and look, where a line edit shapes
// its text on every set and draws its frame on every paint.
#pragma once

#include <QPixmap>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <optional>

#include "widgets/readout_glyphs.h"

class QStyleOptionFrame;

namespace zelvoran {

class ReadoutBox : public QWidget {
 public:
  explicit ReadoutBox(const QString& text, QWidget* parent = nullptr);

  QString text() const { return text_; }
  // Repaints only when the text changes.
  void setText(const QString& text);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QStyleOptionFrame FrameOption() const;
  void LayOut();
  const QPixmap& Frame();

  QString text_;
  // Made when the text first changes to one of digits in the present font: until then the
  // text is laid out whole, so that no glyphs are laid out for the window's first paint.
  std::optional<ReadoutGlyphs> glyphs_;
  std::optional<ReadoutGlyphs::Composed> composed_;  // or else laidOut_
  QStaticText laidOut_;
  qreal textWidth_ = 0;
  int textHeight_ = 0;
  QPixmap frame_;  // null until drawn for the present size and look
};

}  // namespace zelvoran
