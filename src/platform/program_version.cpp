// The version text every program prints.
#include "platform/program_version.h"

#include "zelvoran_version.h"

namespace zelvoran {

const char* ProgramVersion() {
  return ZELVORAN_VERSION;
}

}  // namespace zelvoran
