// zelvoran-replay naming what it hears: twenty sounders on the board stand-in, fifteen of
// them in a catalogue (some placed, beside five decoys a second off the others). Every log
// line and report row of the fifteen carries its name, none of the others does, and without
// a catalogue the output is what it always was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <regex>
#include <set>
#include <sstream>

#include "app/replay.h"
#include "board/dsp_program.h"
#include "catalogue/great_circle.h"
#include "catalogue/sounder_match.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr int kSounders = 20;
constexpr int kNamed = 15;
constexpr int kFirstPlaced = 8;  // named sounders from here on have a place in the catalogue
const GeoPoint kStation{51.5, -0.1};
constexpr const char* kStationText = "51.5,-0.1";

struct Heard {
  int period = 300;
  double chirp = 0;  // at the transmitter
  double delay = 0;  // on the way to the station
  std::string name;
  std::optional<GeoPoint> place;
  std::string placeText;  // as the catalogue writes it
};

std::vector<Heard> TwentySounders() {
  const std::vector<std::pair<GeoPoint, std::string>> places = {
      {{35.19, 33.38}, "lat,lon"}, {{34.8125, 33.291667}, "KM64pt"}, {{60.54, -145.76}, "lat,lon"},
      {{53.83, -2.84}, "IO83qu"},  {{40.0, -75.0}, "lat,lon"},       {{64.0, -22.0}, "HP94"},
      {{-33.9, 18.4}, "lat,lon"}};
  std::vector<Heard> all;
  for (int k = 0; k < kSounders; ++k) {
    Heard h;
    h.period = k % 2 == 0 ? 300 : 600;
    // Chirp times 14.037 s apart: no two sounders' chirps are a whole number of seconds apart.
    h.chirp = 7.011 + 14.037 * k;
    h.delay = 0.012 + 0.001 * k;
    h.name = (k < kNamed ? "S" : "X") + std::string(k < 10 ? "0" : "") + std::to_string(k);
    if (k >= kFirstPlaced && k < kNamed) {
      const auto& [point, text] = places[static_cast<size_t>(k - kFirstPlaced)];
      h.place = text == "lat,lon" ? point : *LocatorPoint(text);
      h.placeText = text;
      // Four milliseconds above the ground wave, well inside the sky's window.
      h.delay = PathBetween(kStation, *h.place).km / kLightKmPerSecond + 0.004;
    }
    all.push_back(h);
  }
  return all;
}

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text.precision(decimals);
  text << std::fixed << value;
  return text.str();
}

std::string CatalogueText(const std::vector<Heard>& sounders) {
  std::string text =
      "# the fifteen, and decoys a second off the other five\n"
      "name,period,chirp,schedule,lat,lon,locator\n";
  for (const Heard& h : sounders) {
    const bool named = h.name[0] == 'S';
    const std::string name = named ? h.name : "Decoy " + h.name;
    const std::string chirp = Fixed(h.chirp + (named ? 0 : 1), 3);
    const std::string period = std::to_string(h.period);
    std::string place = ",,";
    if (h.place && h.placeText == "lat,lon") {
      place = Fixed(h.place->lat, 4) + "," + Fixed(h.place->lon, 4) + ",";
    } else if (h.place) {
      place = ",," + h.placeText;
    }
    // Some rows in the listener's notation.
    const bool schedule = h.period == 600 && named;
    text += name + "," + (schedule ? ",," + period + ":" + chirp : period + "," + chirp + ",") +
            "," + place + "\n";
  }
  return text;
}

std::string ScenarioText(const std::vector<Heard>& sounders) {
  std::string text = "dial 7150\n";
  for (const Heard& h : sounders) {
    text += "sounder " + std::to_string(h.period) + " " + Fixed(h.chirp, 6) + " " +
            Fixed(h.delay, 6) + " 30 1 " + h.name + "\n";
  }
  return text;
}

// Twenty-one minutes of the stand-in from 10:00:00: four sweeps of each 300 s sounder, two of
// each 600 s one.
std::string Capture(const TempDir& dir, const board::Scenario& scenario) {
  board::BoardSetup setup;
  setup.startMs = 36'000'000;
  setup.scenario = scenario;
  board::DspProgram board(setup);
  std::vector<uint8_t> line;
  for (int ms = 0; ms < 1260 * 1000; ++ms) board.RunMillisecond(line);
  const std::string path = dir.File("capture.bin");
  WriteFile(path, std::string(line.begin(), line.end()));
  return path;
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// The sounder heard at `period` with chirp time `phase` (transmitter's chirp plus delay).
const Heard* Which(const std::vector<Heard>& all, int period, double phase) {
  for (const Heard& h : all) {
    if (h.period == period && std::fabs(phase - (h.chirp + h.delay)) < 0.002) return &h;
  }
  return nullptr;
}

struct Outcome {
  int code = -1;
  std::string out, err;
};

Outcome Replay(const std::vector<std::string>& args) {
  const auto parsed = ParseReplayArgs(args);
  if (const auto* ending = std::get_if<options::Ending>(&parsed)) {
    return {ending->exitCode, "", ending->text};
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome run{RunReplay(std::get<ReplayOptions>(parsed), out, err), "", ""};
  for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(c));
    std::fclose(file);
  }
  return run;
}

// The report's row lines, after its five heading lines.
std::vector<std::string> ReportRows(const std::string& path) {
  std::vector<std::string> rows = Split(ReadFile(path), "\r\n");
  rows.pop_back();  // after the last line end
  rows.erase(rows.begin(), rows.begin() + 5);
  return rows;
}

class TwentySoundersReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto scenario = board::ParseScenario(ScenarioText(sounders));
    ASSERT_TRUE(std::holds_alternative<board::Scenario>(scenario));
    capture = Capture(dir, std::get<board::Scenario>(scenario));
    WriteFile(dir.File("sounders.csv"), CatalogueText(sounders));
  }

  const std::vector<Heard> sounders = TwentySounders();
  TempDir dir;
  std::string capture;
};

TEST_F(TwentySoundersReplay, NamesEveryLineAndRowOfTheFifteenAndNoneOfTheOthers) {
  const Outcome named =
      Replay({"--frequency", "7150", "--sounders", dir.File("sounders.csv"), "--position",
              kStationText, "--stats", dir.File("named.txt"), capture});
  ASSERT_EQ(named.code, 0) << named.err;
  EXPECT_EQ(named.err, "");

  std::set<std::string> namesSeen;
  int periodLines = 0;
  for (const std::string& line : Split(named.out.substr(0, named.out.size() - 1), "\n")) {
    const std::vector<std::string> cells = Split(line, "  ");
    if (cells.size() < 4) continue;  // a first sighting: no period yet
    ++periodLines;
    const std::vector<std::string> periodChirp = Split(cells[3], " ");
    const Heard* h = Which(sounders, std::stoi(periodChirp[0]), std::stod(periodChirp[1]));
    ASSERT_NE(h, nullptr) << line;
    if (h->name[0] == 'S') {
      ASSERT_EQ(cells.size(), 5u) << line;
      EXPECT_EQ(cells[4], h->name) << line;
      namesSeen.insert(h->name);
    } else {
      EXPECT_EQ(cells.size(), 4u) << line;
    }
  }
  EXPECT_EQ(namesSeen.size(), static_cast<size_t>(kNamed));
  const std::string first = named.out.substr(named.out.find("  S00\n") - 43, 48);
  EXPECT_TRUE(std::regex_match(
      first, std::regex(R"(\d\d:\d\d:\d\d  36\d{3}\.023000  30\.00  300 7\.023000  S00)")))
      << first;
  EXPECT_GE(periodLines, kSounders);  // every sounder heard again after its first sweep

  const std::vector<std::string> rows = ReportRows(dir.File("named.txt"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(kSounders));
  for (const std::string& row : rows) {
    const std::vector<std::string> cells = Split(row, "  ");
    const Heard* h = Which(sounders, std::stoi(cells[0]), std::stod(cells[1]));
    ASSERT_NE(h, nullptr) << row;
    if (h->name[0] != 'S') {
      EXPECT_EQ(cells.size(), 5u) << row;
      continue;
    }
    ASSERT_EQ(cells.size(), h->place ? 8u : 7u) << row;
    EXPECT_EQ(cells[5], h->name);
    EXPECT_NEAR(std::stod(cells[6]), h->delay * 1000, 0.011) << row;
    if (h->place) {
      EXPECT_EQ(cells[7], KmText(PathBetween(kStation, *h->place).km)) << row;
    }
  }
  EXPECT_TRUE(std::regex_match(
      rows[0], std::regex(R"(300  7\.023000  \d\d:\d\d  \d\d:\d\d  \d+  S00  \+12\.00)")))
      << rows[0];
}

TEST_F(TwentySoundersReplay, WithoutACatalogueTheOutputIsWhatItAlwaysWas) {
  const Outcome named =
      Replay({"--frequency", "7150", "--sounders", dir.File("sounders.csv"), "--position",
              kStationText, "--stats", dir.File("named.txt"), capture});
  const Outcome plain = Replay({"--frequency", "7150", "--stats", dir.File("plain.txt"), capture});
  ASSERT_EQ(plain.code, 0) << plain.err;

  std::string unnamed = named.out;
  const std::regex name("  [SX][0-9][0-9]\n");
  unnamed = std::regex_replace(unnamed, name, "\n");
  EXPECT_EQ(plain.out, unnamed);
  EXPECT_EQ(plain.out.find("  S0"), std::string::npos);

  const std::vector<std::string> namedRows = ReportRows(dir.File("named.txt"));
  const std::vector<std::string> plainRows = ReportRows(dir.File("plain.txt"));
  ASSERT_EQ(plainRows.size(), namedRows.size());
  for (size_t i = 0; i < plainRows.size(); ++i) {
    const std::vector<std::string> cells = Split(namedRows[i], "  ");
    std::string five = cells[0];
    for (size_t c = 1; c < 5; ++c) five += "  " + cells[c];
    EXPECT_EQ(plainRows[i], five);
  }
}

TEST(ReplayNaming, OptionsAndAMissingCatalogue) {
  TempDir dir;
  const Outcome nowhere = Replay({"--position", "nowhere", "-"});
  EXPECT_EQ(nowhere.code, 2);
  EXPECT_NE(nowhere.err.find("wants a locator or LAT,LON, not nowhere"), std::string::npos)
      << nowhere.err;
  const Outcome missing = Replay({"--sounders", dir.File("none.csv"), "-"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("cannot read the sounder catalogue " + dir.File("none.csv")),
            std::string::npos);
  ASSERT_EQ(::mkfifo(dir.File("fifo.csv").c_str(), 0600), 0);
  const Outcome fifo = Replay({"--sounders", dir.File("fifo.csv"), "-"});
  EXPECT_EQ(fifo.code, 2) << "a FIFO without a writer is refused, not waited on";
  EXPECT_NE(fifo.err.find(dir.File("fifo.csv") + ": not a regular file"), std::string::npos)
      << fifo.err;
  WriteFile(dir.File("bad.csv"), "name,period,chirp\nBad,300,x\n");
  WriteFile(dir.File("empty.bin"), "");
  const Outcome bad = Replay({"--sounders", dir.File("bad.csv"), dir.File("empty.bin")});
  EXPECT_EQ(bad.code, 0);
  EXPECT_EQ(bad.err, "zelvoran-replay: " + dir.File("bad.csv") +
                         " line 2: chirp \"x\" is not a decimal number of seconds\n");
}

}  // namespace
}  // namespace zelvoran
