// zelvoran-make-cld: writes the board stand-in's DSP program as a load file.
//   zelvoran-make-cld OUTPUT
#include <cstdio>

#include "link/cld_writer.h"
#include "platform/program_version.h"

int main(int argc, char** argv) {
  if (zelvoran::PrintVersionIfAsked(argc, argv, "zelvoran-make-cld")) return 0;
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelvoran-make-cld OUTPUT\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = zelvoran::WriteCld(zelvoran::StandInProgram());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "zelvoran-make-cld: cannot write %s\n", argv[1]);
    return 2;
  }
  return 0;
}
