// File and input dialogs drawn by Qt.
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace zelvoran {

class QtDialogs : public Dialogs {
 public:
  // The file dialog starts in `startFolder`, or in the working folder when it is empty.
  explicit QtDialogs(std::string startFolder = {}) : startFolder_(std::move(startFolder)) {}

  std::optional<std::string> ChooseFile(const FileQuestion& question) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& value) override;

 private:
  std::string startFolder_;
};

}  // namespace zelvoran
