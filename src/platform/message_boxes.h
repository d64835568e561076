// The message boxes windows show: error and information boxes, and the plain box with the
// application title as caption, each modal with one OK button; and a question with buttons of
// its own.
#pragma once

#include <string>
#include <vector>

namespace zelvoran {

inline constexpr const char* kApplicationTitle = "Chirp Beacons";

class MessageBoxes {
 public:
  virtual void ErrorBox(const std::string& text) = 0;
  virtual void InformationBox(const std::string& text) = 0;
  virtual void PlainBox(const std::string& text) = 0;
  // A question answered by one of `answers`, each a button; `preferred` is the default
  // button. The index of the answer, or -1 when the box was closed without one.
  virtual int Ask(const std::string& text, const std::vector<std::string>& answers,
                  int preferred) = 0;

 protected:
  ~MessageBoxes() = default;
};

}  // namespace zelvoran
