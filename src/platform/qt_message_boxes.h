// Message boxes drawn by Qt.
#pragma once

#include "platform/message_boxes.h"

namespace zelvoran {

class QtMessageBoxes : public MessageBoxes {
 public:
  void ErrorBox(const std::string& text) override;
  void InformationBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
};

}  // namespace zelvoran
