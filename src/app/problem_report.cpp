// One write per line, so that lines from two threads never interleave.
#include "app/problem_report.h"

namespace zelvoran {

void ReportProblem(std::FILE* to, std::string_view program, const std::string& problem) {
  std::fprintf(to, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), problem.c_str());
}

void ReportProblem(const std::string& problem) {
  ReportProblem(stderr, "zelvoran", problem);
}

}  // namespace zelvoran
