// zelvoran-synth's command line: every number within what makes a recording.
#include "dsp/synth_options.h"

#include "dsp/synth_pps_options.h"

namespace zelvoran::dsp {
namespace {

const options::Range kRates{8000, 384000};
const options::Range kPpm{-1000, 1000, true, true};
const options::Range kSnrShift{-100, 100};
const options::Range kSnrSpread{0, 100};
const options::Range kNoiseDbfs{-200, 0, false, true};
const options::Range kSeeds{0, 4294967295.0};
const options::Range kEchoDelayMs{0, 1000, true};
const options::Range kEchoRelativeDb{-100, 20};

// "DELAY_MS,RELATIVE_DB".
std::optional<std::string> ReadEcho(const std::string& text, std::vector<Echo>& into) {
  const size_t comma = text.find(',');
  Echo echo;
  if (comma == std::string::npos) return "wants DELAY_MS,RELATIVE_DB, not \"" + text + "\"";
  if (auto problem = options::ReadDecimal(text.substr(0, comma), kEchoDelayMs, echo.delayMs)) {
    return "wants DELAY_MS,RELATIVE_DB: the delay " + *problem;
  }
  if (auto problem =
          options::ReadDecimal(text.substr(comma + 1), kEchoRelativeDb, echo.relativeDb)) {
    return "wants DELAY_MS,RELATIVE_DB: the level " + *problem;
  }
  into.push_back(echo);
  return std::nullopt;
}

}  // namespace

options::Parsed<SynthOptions> ParseSynthArgs(const std::vector<std::string>& args) {
  SynthOptions o;
  RecordingPlan& plan = o.plan;
  options::CommandLine line("zelvoran-synth",
                            "Writes a synthetic recording of a listener's receiver: noise, "
                            "sounders, echoes and a PPS pulse.");
  line.Text("--output", o.output, "the recording to write, FILE.wav or FILE.flac")
      ->type_name("FILE")
      ->required();
  line.Text("--truth", o.truth, "list every sweep in FILE")->type_name("FILE");
  std::optional<double> start;
  line.TimeOfDay("--start", start, "the UTC time of the first sample (12:00:00 by default)");
  line.Decimal("--seconds", plan.seconds, options::kRunSeconds, "the recording's length");
  int64_t rate = plan.rate;
  line.Whole("--rate", rate, kRates, "frames a second");
  line.Decimal("--ppm", plan.ppm, kPpm, "the card's clock fast by this many parts a million");
  line.Text("--scenario", o.scenarioFile, "read the sounders from FILE")->type_name("FILE");
  line.Decimal("--snr-shift", plan.snrShift, kSnrShift, "dB added to every sounder's SNR");
  line.Decimal("--snr-spread", plan.snrSpread, kSnrSpread,
               "dB either side each sweep's SNR is drawn");
  line.Decimal("--noise-dbfs", plan.noiseDbfs, kNoiseDbfs, "the in-band noise power");
  line.Custom(
      "--echo", "DELAY_MS,RELATIVE_DB",
      [&plan](const std::string& v) { return ReadEcho(v, plan.echoes); },
      "an echo path (delay above 0 and at most 1000 ms, level from -100 to 20 dB); repeatable",
      true);
  bool mono = false;
  line.Flag("--mono", mono, "leave the PPS channel out");
  int64_t seed = plan.seed;
  line.Whole("--seed", seed, kSeeds, "the noise's seed");
  PpsOptionValues ppsValues;
  AddPpsOptions(line, plan.pps, ppsValues);
  if (auto ending = line.Parse(args)) return *ending;
  if (start) plan.startSecondOfDay = *start;
  plan.rate = static_cast<int>(rate);
  plan.stereo = !mono;
  plan.seed = static_cast<uint32_t>(seed);
  if (auto problem = FinishPpsOptions(ppsValues, plan.rate, plan.pps)) {
    return options::Ending{2, *problem};
  }
  return o;
}

}  // namespace zelvoran::dsp
