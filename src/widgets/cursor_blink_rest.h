// Text cursors stop blinking once nobody has typed or clicked for a while, as desktops do, and
// stay shown; a key, a click or a change of focus starts them again. A receiver left to listen
// all night then repaints only what the board changes.
#pragma once

#include <QObject>
#include <QTimer>

namespace zelvoran {

class CursorBlinkRest : public QObject {
 public:
  // Watches the whole application; `restMs` without input stops the blinking.
  explicit CursorBlinkRest(int restMs = 10'000);
  ~CursorBlinkRest() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rest();
  void Wake();

  int flashMs_;  // the platform's blinking, given back on input
  QTimer rest_;
};

}  // namespace zelvoran
