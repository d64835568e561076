// File and input dialogs drawn by Qt, each over the window that asked for it.
#pragma once

#include <string>

#include "platform/dialogs.h"

class QWidget;

namespace zelvoran {

class QtDialogs : public Dialogs {
 public:
  // The file dialog starts in `startFolder`, or in the working folder when it is empty.
  explicit QtDialogs(std::string startFolder = {}) : startFolder_(std::move(startFolder)) {}
  // The window dialogs belong to when no window of the program is active.
  void SetFallbackOwner(QWidget* owner) { fallbackOwner_ = owner; }

  std::optional<std::string> ChooseFile(const FileQuestion& question) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& value, int maxLength) override;

 private:
  std::string startFolder_;
  QWidget* fallbackOwner_ = nullptr;
};

}  // namespace zelvoran
