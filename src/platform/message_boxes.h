// The message boxes windows show: error and information boxes, and the plain box with the
// application title as caption. Each is modal with one OK button.
#pragma once

#include <string>

namespace zelvoran {

inline constexpr const char* kApplicationTitle = "Chirp Beacons";

class MessageBoxes {
 public:
  virtual void ErrorBox(const std::string& text) = 0;
  virtual void InformationBox(const std::string& text) = 0;
  virtual void PlainBox(const std::string& text) = 0;

 protected:
  ~MessageBoxes() = default;
};

}  // namespace zelvoran
