// Message boxes drawn by Qt, each over the window that shows it.
#pragma once

#include "platform/message_boxes.h"

class QWidget;

namespace zelvoran {

class QtMessageBoxes : public MessageBoxes {
 public:
  // The window boxes belong to when no window of the program is active.
  void SetFallbackOwner(QWidget* owner) { fallbackOwner_ = owner; }

  // From now on no box is shown and a question is closed unanswered: the program ends on a
  // request from outside (a service stopped, a session ended) with no one there to close
  // one. What a box would say at shutdown is on standard error too.
  void ShowNoMore() { showing_ = false; }

  void ErrorBox(const std::string& text) override;
  void InformationBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
  int Ask(const std::string& text, const std::vector<std::string>& answers, int preferred) override;

 private:
  void Show(int icon, const char* caption, const std::string& text);

  QWidget* fallbackOwner_ = nullptr;
  bool showing_ = true;
};

}  // namespace zelvoran
