// File and input dialogs drawn by Qt.
#pragma once

#include "platform/dialogs.h"

namespace zelvoran {

class QtDialogs : public Dialogs {
 public:
  std::optional<std::string> ChooseFile(const FileQuestion& question) override;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& value) override;
};

}  // namespace zelvoran
