// zelvoran-synth's command line: every number within what makes a recording.
#include "dsp/synth_options.h"

#include <cmath>

#include "dsp/synth_pps_options.h"

namespace zelvoran::dsp {
namespace {

const options::Range kRates{kLowestRate, kHighestRate};
const options::Range kPpm{-1000, 1000, true, true};
const options::Range kSnrShift{-100, 100};
const options::Range kSnrSpread{0, 100};
const options::Range kNoiseDbfs{-200, 0, false, true};
const options::Range kSeeds{0, 4294967295.0};
const options::Range kEchoDelayMs{0, 1000, true};
const options::Range kEchoRelativeDb{-100, 20};
const options::Range kCrashesPerMinute{0, 600};
const options::Range kCrashDb{0, 80};
const options::Range kShare{0, 1};
const options::Range kForeignPeriod{60, 32767};
const options::Range kForeignKHzPerSecond{-1000, 1000};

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

// The parts of "A,B,C" as texts.
std::vector<std::string> Parts(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1) {
    parts.push_back(text.substr(from, comma - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// "PER_MINUTE" or "PER_MINUTE,LOW_DB,HIGH_DB".
std::optional<std::string> ReadCrashes(const std::string& text, CrashPlan& into) {
  const std::vector<std::string> parts = Parts(text);
  const std::string wanted = "wants PER_MINUTE or PER_MINUTE,LOW_DB,HIGH_DB";
  if (parts.size() != 1 && parts.size() != 3) return wanted + ", not \"" + text + "\"";
  if (auto problem = options::ReadDecimal(parts[0], kCrashesPerMinute, into.perMinute)) {
    return wanted + ": the rate " + *problem;
  }
  if (parts.size() == 1) return std::nullopt;
  if (auto problem = options::ReadDecimal(parts[1], kCrashDb, into.lowDb)) {
    return wanted + ": the lowest level " + *problem;
  }
  if (auto problem = options::ReadDecimal(parts[2], kCrashDb, into.highDb)) {
    return wanted + ": the highest level " + *problem;
  }
  if (into.lowDb > into.highDb) return wanted + ": the lowest level above the highest";
  return std::nullopt;
}

// "PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S".
std::optional<std::string> ReadForeign(const std::string& text, std::vector<ForeignSounder>& into) {
  const std::vector<std::string> parts = Parts(text);
  const std::string wanted = "wants PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S";
  if (parts.size() != 4) return wanted + ", not \"" + text + "\"";
  ForeignSounder f;
  double period = 0, kHz = 0;
  if (auto problem = options::ReadDecimal(parts[0], kForeignPeriod, period)) {
    return wanted + ": the period " + *problem;
  }
  f.sounder.period = static_cast<int>(std::lround(period));
  const options::Range chirp{0, period, false, true};
  if (auto problem = options::ReadDecimal(parts[1], chirp, f.sounder.chirp)) {
    return wanted + ": the chirp time " + *problem;
  }
  if (auto problem = options::ReadDecimal(parts[2], kCrashDb, f.sounder.strength)) {
    return wanted + ": the strength " + *problem;
  }
  if (auto problem = options::ReadDecimal(parts[3], kForeignKHzPerSecond, kHz)) {
    return wanted + ": the rate " + *problem;
  }
  if (kHz == 0) return wanted + ": the rate must not be 0";
  f.hzPerSecond = kHz * 1000;
  into.push_back(f);
  return std::nullopt;
}

}  // namespace

options::Parsed<SynthOptions> ParseSynthArgs(const std::vector<std::string>& args) {
  SynthOptions o;
  RecordingPlan& plan = o.plan;
  options::CommandLine line(
      "zelvoran-synth",
      "Writes a synthetic recording of a listener's receiver: noise, "
      "sounders, echoes, lightning, noise bursts, an AGC, foreign sweeps and a PPS "
      "pulse.");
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
  line.Custom(
      "--crashes", "PER_MINUTE[,LOW_DB,HIGH_DB]",
      [&plan](const std::string& v) { return ReadCrashes(v, plan.crashes); },
      "lightning: crashes a minute, their strokes' levels over the noise (20 to 40 dB)");
  line.Decimal("--bursts", plan.bursts.share, kShare,
               "the share of the sweeps a burst of noise comes before");
  line.Flag("--agc", plan.agc.on, "a receiver's hang AGC");
  line.Custom(
      "--foreign", "PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S",
      [&plan](const std::string& v) { return ReadForeign(v, plan.foreign); },
      "a sweep not to be logged: another rate, or heard reversed when negative; repeatable", true);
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
