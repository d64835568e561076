// The one version of every program, for --version and the About box.
#pragma once

namespace zelvoran {

// The project version, as in "0.1.0".
const char* ProgramVersion();

}  // namespace zelvoran
