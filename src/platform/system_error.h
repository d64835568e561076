// A system call that failed: what it worked on and the system's reason (errno), kept as a
// number until the user is told. The one place where errno becomes words.
#pragma once

#include <string>

namespace zelvoran {

struct SystemError {
  std::string subject;  // the file or device, or what was being done
  int error = 0;        // errno as the call left it

  // "subject: reason".
  std::string Text() const;
};

// The failure errno stands for now, with its subject.
SystemError LastSystemError(std::string subject);

// The system's reason for an errno value: "Permission denied".
std::string SystemReason(int error);

}  // namespace zelvoran
