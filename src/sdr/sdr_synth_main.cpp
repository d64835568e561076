// zelvoran-sdr-synth: a synthetic band as a SigMF recording, with its ground truth as JSON.
//   zelvoran-sdr-synth --output FILE [--truth FILE.json] [--scenario FILE.json] [--seconds N]
//     [--rate SPS] [--centre MHZ] [--ppm P] [--format cf32_le|ci16_le|cu8] [--start ISO]
//     [--retune SECONDS:MHZ]... [--random-sounders N] [--no-pps] [--seed N] [--dial MHZ]
#include <cstdio>
#include <string>

#include "options/command_line.h"
#include "platform/file_replace.h"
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

const zelvoran::options::Range kRates{1e3, 1e8};
const zelvoran::options::Range kCentresMhz{0.001, 6000};
const zelvoran::options::Range kPpm{-999, 999};
const zelvoran::options::Range kRandomSounders{0, 1000};
const zelvoran::options::Range kSeeds{0, 4294967295.0};
const zelvoran::options::Range kRetuneSeconds{0, zelvoran::options::kRunSeconds.high, true};

// "SECONDS:MHZ", a retune at that second of the recording to that centre.
std::optional<std::string> ReadRetune(const std::string& text, std::vector<Retune>& into) {
  const size_t colon = text.find(':');
  Retune retune;
  double mhz = 0;
  if (colon == std::string::npos) return "wants SECONDS:MHZ, not \"" + text + "\"";
  if (auto problem =
          zelvoran::options::ReadDecimal(text.substr(0, colon), kRetuneSeconds, retune.atS)) {
    return "wants SECONDS:MHZ: the second " + *problem;
  }
  if (auto problem = zelvoran::options::ReadDecimal(text.substr(colon + 1), kCentresMhz, mhz)) {
    return "wants SECONDS:MHZ: the centre " + *problem;
  }
  if (!into.empty() && retune.atS <= into.back().atS) {
    return "the retunes must come in order of time";
  }
  retune.centreHz = mhz * 1e6;
  into.push_back(retune);
  return std::nullopt;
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
  zelvoran::options::CommandLine line(
      kProgram, "A synthetic band as a SigMF recording, with its ground truth");
  std::string output, truth, scenarioFile, format, start;
  std::optional<double> seconds, rate, centre, ppm, dial;
  int64_t seed = -1;
  std::vector<Retune> retunes;
  int64_t randomSounders = 0;
  bool noPps = false;
  line.Text("--output", output, "the recording, FILE.sigmf-meta (and .sigmf-data)")
      ->type_name("FILE")
      ->required();
  line.Text("--truth", truth, "the ground truth, as JSON")->type_name("FILE");
  line.Text("--scenario", scenarioFile, "the band described in JSON")->type_name("FILE");
  line.Decimal("--seconds", seconds, zelvoran::options::kRunSeconds, "length");
  line.Decimal("--rate", rate, kRates, "samples per second");
  line.Decimal("--centre", centre, kCentresMhz, "centre frequency, MHz");
  line.Decimal("--ppm", ppm, kPpm, "the sample clock's error");
  line.Decimal("--dial", dial, kCentresMhz,
               "where the truth takes each sweep's modes, MHz (each capture's centre)");
  line.Custom(
      "--format", "cf32_le|ci16_le|cu8",
      [&format](const std::string& text) -> std::optional<std::string> {
        if (!ParseSampleFormat(text)) return "must be cf32_le, ci16_le or cu8, not " + text;
        format = text;
        return std::nullopt;
      },
      "the samples' format");
  line.Text("--start", start, "UTC of the first sample, ISO 8601")->type_name("ISO");
  line.Custom(
      "--retune", "SECONDS:MHZ",
      [&retunes](const std::string& text) { return ReadRetune(text, retunes); },
      "a retune at that second of the recording; repeatable, in order of time", true);
  line.Whole("--random-sounders", randomSounders, kRandomSounders,
             "more sounders, drawn at random");
  line.Flag("--no-pps", noPps, "no PPS clicks");
  line.Whole("--seed", seed, kSeeds, "of every random draw");
  if (const auto ending = line.Parse(zelvoran::options::Arguments(argc, argv))) {
    return zelvoran::options::Finish(*ending, kProgram);
  }

  BandScenario scenario = DefaultBandScenario();
  std::string error;
  if (!scenarioFile.empty()) {
    auto read = ReadBandScenario(scenarioFile, error);
    if (!read) return Fail(error);
    scenario = std::move(*read);
  }
  if (seconds) scenario.seconds = *seconds;
  if (rate) scenario.sampleRate = *rate;
  if (centre) scenario.centreHz = *centre * 1e6;
  if (ppm) scenario.ppm = *ppm;
  if (seed >= 0) scenario.seed = static_cast<uint64_t>(seed);
  if (!format.empty()) scenario.format = *ParseSampleFormat(format);
  if (!start.empty()) {
    const auto stamp = ParseIsoTime(start);
    if (!stamp) return Fail("--start " + start + " is not an ISO 8601 UTC time");
    scenario.start = *stamp;
  }
  if (noPps) scenario.pps = false;
  if (!retunes.empty() && !scenario.retunes.empty() &&
      retunes.front().atS <= scenario.retunes.back().atS) {
    return Fail("--retune: the retunes must come after the scenario's, in order of time");
  }
  scenario.retunes.insert(scenario.retunes.end(), retunes.begin(), retunes.end());
  AddRandomSounders(scenario, static_cast<int>(randomSounders));

  if (!truth.empty()) {
    if (auto problem =
            zelvoran::ReplaceFile(truth, BandTruthText(scenario, dial ? *dial * 1e6 : 0)))
      return Fail(*problem);
  }
  return Write(scenario, output);
}
