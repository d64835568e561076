// The default scenario and the scenario file reader.
#include "board/scenario.h"

#include <cerrno>
#include <sstream>

#include "platform/small_file.h"
#include "platform/system_error.h"

namespace zelvoran::board {
namespace {

// Far more than any listener's sounders: a scenario file is a few lines.
constexpr size_t kMostScenarioBytes = 1 << 20;

}  // namespace

namespace {

// "[HEARD] [NAME]": a name may stand without the fraction heard, and holds blanks.
void ReadHeardAndName(std::istringstream& words, Sounder& s) {
  std::string rest;
  std::getline(words >> std::ws, rest);
  std::istringstream first(rest);
  double heard = 1;
  std::string number;
  first >> number;
  std::istringstream parsed(number);
  if (!number.empty() && parsed >> heard && parsed.peek() == EOF) {
    s.heard = heard;
    rest.erase(0, rest.find(number) + number.size());
  }
  const size_t begin = rest.find_first_not_of(" \t");
  const size_t end = rest.find_last_not_of(" \t\r");
  s.name = begin == std::string::npos ? "" : rest.substr(begin, end - begin + 1);
}

}  // namespace

Scenario DefaultScenario() {
  Scenario s;
  s.sounders = {
      {300, 12.345, 0.0123, 30, 1},     {450, 101.5, 0.0087, 28, 1},
      {600, 250.25, 0.0211, 26, 1},     {900, 333.0, 0.0045, 32, 1},
      {1800, 1234.5678, 0.0156, 24, 1}, {300, 177.777, 0.0189, 22, 0.5},
  };
  return s;
}

std::variant<Scenario, std::string> ParseScenario(const std::string& text) {
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    const std::string where = "scenario line " + std::to_string(number) + ": ";
    if (word == "dial") {
      if (!(words >> scenario.dialKHz) || !(scenario.dialKHz > 0 && scenario.dialKHz < 30000)) {
        return where + "the dial frequency must be between 0 and 30000 kHz";
      }
    } else if (word == "sounder") {
      Sounder s;
      if (!(words >> s.period >> s.chirp >> s.delay >> s.strength)) {
        return where + "a sounder needs PERIOD CHIRP DELAY STRENGTH";
      }
      ReadHeardAndName(words, s);
      if (s.period < 60 || s.period > 32767 || s.chirp < 0 || s.chirp >= s.period || s.delay < 0 ||
          s.delay > 1 || s.strength < 0 || s.strength > 63.75 || s.heard < 0 || s.heard > 1) {
        return where + "a value is out of range";
      }
      scenario.sounders.push_back(s);
    } else {
      return where + "unknown word " + word;
    }
    if (word != "sounder" && words >> word) return where + "unexpected " + word;
  }
  return scenario;
}

std::variant<Scenario, std::string> LoadScenario(const std::string& path) {
  const SmallFile file = ReadSmallFile(path, kMostScenarioBytes);
  if (!file.found) return "cannot read the scenario " + path + ": " + SystemReason(ENOENT);
  if (!file.problem.empty()) return "cannot read the scenario " + file.problem;
  return ParseScenario(file.bytes);
}

}  // namespace zelvoran::board
