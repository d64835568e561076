// zelvoran-sdr-synth: a synthetic band as a SigMF recording, with its ground truth as JSON.
//   zelvoran-sdr-synth --output FILE [--truth FILE.json] [--scenario FILE.json] [--seconds N]
//     [--rate SPS] [--centre MHZ] [--ppm P] [--format cf32_le|ci16_le|cu8] [--start ISO]
//     [--retune SECONDS:MHZ]... [--random-sounders N] [--no-pps] [--seed N]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_replace.h"
#include "platform/program_version.h"
#include "sdr/band_synth.h"
#include "sdr/band_truth.h"
#include "sdr/sigmf_writer.h"

namespace {

using namespace zelvoran::sdr;

constexpr const char* kProgram = "zelvoran-sdr-synth";
constexpr size_t kBlockSamples = 1 << 16;

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 2;
}

bool LoadScenario(const std::string& path, BandScenario& scenario, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = ParseBandScenario(text.str(), error);
  if (!parsed) {
    error = path + ": " + error;
    return false;
  }
  scenario = std::move(*parsed);
  return true;
}

bool ParseRetune(const std::string& text, Retune& retune) {
  double seconds = 0, mhz = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%lf:%lf%c", &seconds, &mhz, &tail) != 2) return false;
  retune = {seconds, mhz * 1e6};
  return seconds > 0 && mhz > 0;
}

int Write(const BandScenario& scenario, const std::string& output) {
  BandSynth synth(scenario);
  SigmfWriter::Setup setup;
  setup.format = scenario.format;
  setup.sampleRate = scenario.sampleRate;
  setup.description = "synthetic band";
  setup.hardware = kProgram;
  std::string error;
  auto writer = SigmfWriter::Open(output, setup, error);
  if (!writer) return Fail(error);
  IqBlock block;
  while (synth.Read(block, kBlockSamples)) {
    std::optional<UtcStamp> utc;
    if (block.firstSample == block.captureStart) utc = block.captureUtc;
    if (!writer->Write(block, utc)) return Fail(writer->Problem());
  }
  if (!writer->Close()) return Fail(writer->Problem());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (zelvoran::PrintVersionIfAsked(argc, argv, kProgram)) return 0;
  CLI::App app{"A synthetic band as a SigMF recording, with its ground truth", kProgram};
  std::string output, truth, scenarioFile, format, start;
  std::optional<double> seconds, rate, centre, ppm;
  std::optional<uint64_t> seed;
  std::vector<std::string> retunes;
  int randomSounders = 0;
  bool noPps = false;
  app.add_option("--output", output, "the recording, FILE.sigmf-meta (and .sigmf-data)")
      ->required();
  app.add_option("--truth", truth, "the ground truth, as JSON");
  app.add_option("--scenario", scenarioFile, "the band described in JSON")
      ->check(CLI::ExistingFile);
  app.add_option("--seconds", seconds, "length")->check(CLI::PositiveNumber);
  app.add_option("--rate", rate, "samples per second")->check(CLI::Range(1e3, 1e8));
  app.add_option("--centre", centre, "centre frequency, MHz")->check(CLI::Range(0.001, 6000.0));
  app.add_option("--ppm", ppm, "the sample clock's error")->check(CLI::Range(-999.0, 999.0));
  app.add_option("--format", format, "cf32_le, ci16_le or cu8")
      ->check(CLI::IsMember({"cf32_le", "ci16_le", "cu8"}));
  app.add_option("--start", start, "UTC of the first sample, ISO 8601");
  app.add_option("--retune", retunes, "SECONDS:MHZ, a retune at that second of the recording");
  app.add_option("--random-sounders", randomSounders, "more sounders, drawn at random")
      ->check(CLI::Range(0, 1000));
  app.add_flag("--no-pps", noPps, "no PPS clicks");
  app.add_option("--seed", seed, "of every random draw");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    return Fail(e.what());
  }

  BandScenario scenario = DefaultBandScenario();
  std::string error;
  if (!scenarioFile.empty() && !LoadScenario(scenarioFile, scenario, error)) return Fail(error);
  if (seconds) scenario.seconds = *seconds;
  if (rate) scenario.sampleRate = *rate;
  if (centre) scenario.centreHz = *centre * 1e6;
  if (ppm) scenario.ppm = *ppm;
  if (seed) scenario.seed = *seed;
  if (!format.empty()) scenario.format = *ParseSampleFormat(format);
  if (!start.empty()) {
    const auto stamp = ParseIsoTime(start);
    if (!stamp) return Fail("--start " + start + " is not an ISO 8601 UTC time");
    scenario.start = *stamp;
  }
  if (noPps) scenario.pps = false;
  for (const std::string& text : retunes) {
    Retune retune;
    if (!ParseRetune(text, retune)) return Fail("--retune wants SECONDS:MHZ, not " + text);
    if (!scenario.retunes.empty() && retune.atS <= scenario.retunes.back().atS) {
      return Fail("--retune: the retunes must come in order of time");
    }
    scenario.retunes.push_back(retune);
  }
  AddRandomSounders(scenario, randomSounders);

  if (!truth.empty()) {
    if (auto problem = zelvoran::ReplaceFile(truth, BandTruthText(scenario))) return Fail(*problem);
  }
  return Write(scenario, output);
}
