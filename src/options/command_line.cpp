// CLI11 reads; the values go through the strict conversions of option_values.
#include "options/command_line.h"

#include <algorithm>

#include "platform/program_version.h"

namespace zelvoran::options {
namespace {

// A value's problem becomes CLI11's error, headed by the option's name.
void Refuse(const std::string& name, const std::optional<std::string>& problem) {
  if (problem) throw CLI::ValidationError(name, *problem);
}

// "unknown option --bogus", "unexpected argument b": the first of what is left over.
std::string ExtrasProblem(const std::vector<std::string>& extras) {
  if (extras.empty()) return "unexpected argument";
  const std::string& first = extras.front();
  const bool option = first.size() > 1 && first[0] == '-';
  return (option ? "unknown option " : "unexpected argument ") + first;
}

}  // namespace

CommandLine::CommandLine(std::string program, const std::string& description)
    : program_(std::move(program)), app_(description, program_) {
  app_.set_version_flag("--version", program_ + " " + ProgramVersion(), "say the version and end");
  app_.set_help_flag("--help", "say the options and end");
}

CLI::Option* CommandLine::Text(const std::string& name, std::string& into,
                               const std::string& help) {
  return app_
      .add_option_function<std::string>(
          name, [&into](const std::string& value) { into = value; }, help)
      ->type_name("TEXT");
}

CLI::Option* CommandLine::Text(const std::string& name, std::optional<std::string>& into,
                               const std::string& help) {
  return app_
      .add_option_function<std::string>(
          name, [&into](const std::string& value) { into = value; }, help)
      ->type_name("TEXT");
}

CLI::Option* CommandLine::Flag(const std::string& name, bool& into, const std::string& help) {
  return app_.add_flag(name, into, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

CLI::Option* CommandLine::Decimal(const std::string& name, std::optional<double>& into,
                                  const Range& range, const std::string& help) {
  return Custom(
      name, "NUMBER",
      [&into, range](const std::string& text) {
        double value = 0;
        auto problem = ReadDecimal(text, range, value);
        if (!problem) into = value;
        return problem;
      },
      help + " (" + range.Words() + ")");
}

CLI::Option* CommandLine::Decimal(const std::string& name, double& into, const Range& range,
                                  const std::string& help) {
  return Custom(
      name, "NUMBER",
      [&into, range](const std::string& text) { return ReadDecimal(text, range, into); },
      help + " (" + range.Words() + ")");
}

CLI::Option* CommandLine::Whole(const std::string& name, int64_t& into, const Range& range,
                                const std::string& help) {
  return Custom(
      name, "N", [&into, range](const std::string& text) { return ReadWhole(text, range, into); },
      help + " (" + range.Words() + ")");
}

CLI::Option* CommandLine::TimeOfDay(const std::string& name, std::optional<double>& into,
                                    const std::string& help) {
  return Custom(
      name, "HH:MM:SS[.s]",
      [&into](const std::string& text) {
        double value = 0;
        auto problem = ReadTimeOfDay(text, value);
        if (!problem) into = value;
        return problem;
      },
      help);
}

CLI::Option* CommandLine::Custom(const std::string& name, const std::string& valueName,
                                 std::function<std::optional<std::string>(const std::string&)> read,
                                 const std::string& help, bool repeat) {
  CLI::Option* option = app_.add_option_function<std::vector<std::string>>(
      name,
      [name, read](const std::vector<std::string>& values) {
        for (const std::string& value : values) Refuse(name, read(value));
      },
      help);
  option->type_name(valueName)->expected(1)->type_size(1);
  if (repeat) {
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->expected(1, CLI::detail::expected_max_vector_size);
  } else {
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
  return option;
}

CLI::Option* CommandLine::Positional(const std::string& name, std::string& into,
                                     const std::string& help) {
  return app_.add_option(name, into, help)->required();
}

std::optional<Ending> CommandLine::Parse(const std::vector<std::string>& args) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
  try {
    app_.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return Ending{0, app_.help()};
  } catch (const CLI::CallForVersion& version) {
    return Ending{0, std::string(version.what()) + "\n"};
  } catch (const CLI::ExtrasError&) {
    return Ending{2, ExtrasProblem(app_.remaining())};
  } catch (const CLI::ParseError& problem) {
    return Ending{2, problem.what()};
  }
  return std::nullopt;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

int Finish(const Ending& ending, const std::string& program, std::FILE* out, std::FILE* err) {
  if (ending.exitCode == 0) {
    std::fputs(ending.text.c_str(), out);
  } else {
    std::fprintf(err, "%s: %s (%s --help lists the options)\n", program.c_str(),
                 ending.text.c_str(), program.c_str());
  }
  return ending.exitCode;
}

}  // namespace zelvoran::options
