// Dialogs and message boxes answered by the test.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/message_boxes.h"

namespace zelvoran::testing {

class ScriptedDialogs : public Dialogs {
 public:
  std::optional<std::string> ChooseFile(const FileQuestion& question) override {
    asked.push_back(question.title);
    lastFileName = question.fileName;
    return Next(files);
  }
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& value, int maxLength) override {
    asked.push_back(caption + "|" + prompt + "|" + value);
    lastMaxLength = maxLength;
    return Next(texts);
  }

  std::deque<std::optional<std::string>> files;  // nullopt stands for Cancel
  std::deque<std::optional<std::string>> texts;
  std::vector<std::string> asked;
  int lastMaxLength = 0;
  std::string lastFileName;  // the name the last file dialog suggested

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

struct RecordingBoxes : MessageBoxes {
  void ErrorBox(const std::string& t) override { shown.push_back("error: " + t); }
  void InformationBox(const std::string& t) override { shown.push_back("info: " + t); }
  void PlainBox(const std::string& t) override { shown.push_back("plain: " + t); }
  // Answers from `answers` in turn, the preferred one when none is left.
  int Ask(const std::string& t, const std::vector<std::string>& choices, int preferred) override {
    std::string line = "ask: " + t + " [";
    for (size_t i = 0; i < choices.size(); ++i) {
      if (i > 0) line += '|';
      if (static_cast<int>(i) == preferred) line += '*';
      line += choices[i];
    }
    shown.push_back(line + "]");
    if (answers.empty()) return preferred;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<std::string> shown;
  std::deque<int> answers;  // -1 stands for a box closed without an answer
};

}  // namespace zelvoran::testing
