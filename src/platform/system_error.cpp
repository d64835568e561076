// errno in the system's words.
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelvoran {

std::string SystemError::Text() const {
  return subject + ": " + SystemReason(error);
}

SystemError LastSystemError(std::string subject) {
  return {std::move(subject), errno};
}

std::string SystemReason(int error) {
  return std::strerror(error);
}

}  // namespace zelvoran
