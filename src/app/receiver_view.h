// Everything the receiver shows, as the hub reaches it: the GUI implements it with widgets,
// the headless replay with text lines.
#pragma once

#include "timing/status_texts.h"

namespace zelvoran {

class ReceiverView : public StatusTexts {
 protected:
  ~ReceiverView() = default;
};

}  // namespace zelvoran
