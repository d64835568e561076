// The font colour of an edit box: red marks typed text that has not been applied yet.
#pragma once

#include <QLineEdit>
#include <QPalette>

namespace zelvoran {

inline void SetTextColour(QLineEdit* edit, Qt::GlobalColor colour) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text, colour);
  edit->setPalette(palette);
}

}  // namespace zelvoran
