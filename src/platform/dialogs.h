// The file and input dialogs windows run, behind one small interface so that window tests can
// answer them.
#pragma once

#include <optional>
#include <string>

namespace zelvoran {

struct FileQuestion {
  std::string title;
  std::string fileName;            // suggested name
  std::string filter;              // "ChirpLog Text files (*.txt)"
  std::string defaultSuffix;       // added when the name has none; empty for none
  bool askBeforeReplacing = true;  // false where the caller asks its own question
};

class Dialogs {
 public:
  // A file to write, which need not exist; nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const FileQuestion& question) = 0;
  // The standard input dialog, taking no more than `maxLength` characters as they are typed;
  // nothing when cancelled.
  virtual std::optional<std::string> InputText(const std::string& caption,
                                               const std::string& prompt, const std::string& value,
                                               int maxLength) = 0;

 protected:
  ~Dialogs() = default;
};

}  // namespace zelvoran
