// zelvoran-make-cld: writes the board stand-in's DSP program as a load file.
//   zelvoran-make-cld OUTPUT
#include <cstdio>

#include "link/cld_writer.h"
#include "options/command_line.h"

int main(int argc, char** argv) {
  const std::string program = "zelvoran-make-cld";
  zelvoran::options::CommandLine line(program,
                                      "Writes the board stand-in's DSP program as a load file.");
  std::string output;
  line.Positional("OUTPUT", output, "the load file to write");
  if (const auto ending = line.Parse(zelvoran::options::Arguments(argc, argv))) {
    return zelvoran::options::Finish(*ending, program);
  }
  const std::vector<uint8_t> bytes = zelvoran::WriteCld(zelvoran::StandInProgram());
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "zelvoran-make-cld: cannot write %s\n", output.c_str());
    return 2;
  }
  return 0;
}
