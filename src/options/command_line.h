// Every program's command line, read by CLI11 with the same rules: "--name VALUE" or
// "--name=VALUE", each option at most once unless it says it may be repeated, "--help" and
// "--version" everywhere, numbers checked for their whole text and their range, and one line
// on standard error with exit code 2 for anything else.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "options/option_values.h"

namespace zelvoran::options {

// The command line asks to end at once: after the help or the version on standard output
// (code 0), or after a problem on standard error (code 2).
struct Ending {
  int exitCode = 0;
  std::string text;  // the help or the version, or the problem without the program's name
};

template <typename Options>
using Parsed = std::variant<Options, Ending>;

class CommandLine {
 public:
  CommandLine(std::string program, const std::string& description);

  // A text value; the option is returned for requirements and exclusions.
  CLI::Option* Text(const std::string& name, std::string& into, const std::string& help);
  CLI::Option* Text(const std::string& name, std::optional<std::string>& into,
                    const std::string& help);
  CLI::Option* Flag(const std::string& name, bool& into, const std::string& help);
  CLI::Option* Decimal(const std::string& name, std::optional<double>& into, const Range& range,
                       const std::string& help);
  CLI::Option* Decimal(const std::string& name, double& into, const Range& range,
                       const std::string& help);
  CLI::Option* Whole(const std::string& name, int64_t& into, const Range& range,
                     const std::string& help);
  CLI::Option* TimeOfDay(const std::string& name, std::optional<double>& into,
                         const std::string& help);
  // A value read by `read`, which says what is wrong with it in words that follow the
  // option's name, or nothing; `repeat` lets it be given more than once.
  CLI::Option* Custom(const std::string& name, const std::string& valueName,
                      std::function<std::optional<std::string>(const std::string&)> read,
                      const std::string& help, bool repeat = false);
  // The one positional argument.
  CLI::Option* Positional(const std::string& name, std::string& into, const std::string& help);

  // Nothing: the options are read and the program goes on; else how it ends.
  std::optional<Ending> Parse(const std::vector<std::string>& args);

  const std::string& program() const { return program_; }

 private:
  std::string program_;
  CLI::App app_;
};

// The arguments after the program's name.
std::vector<std::string> Arguments(int argc, char** argv);

// Writes the ending where it belongs, the problem as "program: problem" with a pointer to
// --help, and returns its exit code.
int Finish(const Ending& ending, const std::string& program, std::FILE* out = stdout,
           std::FILE* err = stderr);

}  // namespace zelvoran::options
