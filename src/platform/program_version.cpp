// The version text every program prints.
#include "platform/program_version.h"

#include <cstring>

#include "zelvoran_version.h"

namespace zelvoran {

const char* ProgramVersion() {
  return ZELVORAN_VERSION;
}

bool PrintVersionIfAsked(int argc, char** argv, const char* program, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fprintf(out, "%s %s\n", program, ProgramVersion());
      return true;
    }
  }
  return false;
}

}  // namespace zelvoran
