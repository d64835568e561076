// "--version" for every program: one line, "NAME VERSION", from the build's one version.
#pragma once

#include <cstdio>

namespace zelvoran {

// The project version, as in "0.1.0".
const char* ProgramVersion();

// When an argument is "--version", writes "PROGRAM VERSION" to `out` and returns true: the
// caller then ends with exit code 0. Call it first, before anything needs a screen or a port.
bool PrintVersionIfAsked(int argc, char** argv, const char* program, std::FILE* out = stdout);

}  // namespace zelvoran
