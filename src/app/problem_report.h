// Problems no window shows, told on standard error: one line each, headed by the program's
// name, so that a listener's log of an unattended run says which program had which trouble.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zelvoran {

// "program: problem" as one line on `to`.
void ReportProblem(std::FILE* to, std::string_view program, const std::string& problem);

// The receiver's own: "zelvoran: problem" on standard error.
void ReportProblem(const std::string& problem);

}  // namespace zelvoran
