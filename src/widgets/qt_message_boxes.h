// Message boxes drawn by Qt, each over the window that shows it.
#pragma once

#include "platform/message_boxes.h"

class QWidget;

namespace zelvoran {

class QtMessageBoxes : public MessageBoxes {
 public:
  // The window boxes belong to when no window of the program is active.
  void SetFallbackOwner(QWidget* owner) { fallbackOwner_ = owner; }

  void ErrorBox(const std::string& text) override;
  void InformationBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
  int Ask(const std::string& text, const std::vector<std::string>& answers, int preferred) override;

 private:
  void Show(int icon, const char* caption, const std::string& text);

  QWidget* fallbackOwner_ = nullptr;
};

}  // namespace zelvoran
