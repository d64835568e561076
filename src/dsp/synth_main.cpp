// zelvoran-synth: a synthetic recording for tests and the demo.
//   zelvoran-synth --output FILE.wav|FILE.flac [--truth FILE] [--start HH:MM:SS[.s]]
//     [--seconds N] [--rate HZ] [--ppm P] [--scenario FILE] [--snr-shift DB]
//     [--snr-spread DB] [--noise-dbfs DB] [--echo MS,DB]... [--mono] [--seed N]
//     [--crashes PER_MINUTE[,LOW_DB,HIGH_DB]] [--bursts SHARE] [--agc]
//     [--foreign PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S]...
// --echo adds a mode of every sweep; --crashes lightning; --bursts a burst of noise before
// that share of the sweeps; --agc a receiver's hang AGC; --foreign a sweep that is not to be
// logged (another rate, or heard reversed when the rate is negative).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dsp/dsp_options.h"
#include "dsp/synthetic_recording.h"
#include "platform/program_version.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "zelvoran-synth: %s\n", message.c_str());
  return 2;
}

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return *text != 0 && *end == 0 && std::isfinite(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (zelvoran::PrintVersionIfAsked(argc, argv, "zelvoran-synth")) return 0;
  zelvoran::dsp::RecordingPlan plan;
  std::string output, truth;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--mono" || name == "--agc") {
      (name == "--mono" ? plan.stereo : plan.agc.on) = name == "--agc";
      continue;
    }
    if (i + 1 >= argc) return Fail(name + " needs a value");
    const char* value = argv[++i];
    double x = 0;
    if (name == "--output") {
      output = value;
    } else if (name == "--truth") {
      truth = value;
    } else if (name == "--start") {
      const auto start = zelvoran::dsp::ParseStartTime(value);
      if (!start) return Fail("--start must be HH:MM:SS or HH:MM:SS.s");
      plan.startSecondOfDay = *start;
    } else if (name == "--scenario") {
      auto scenario = zelvoran::board::LoadScenario(value);
      if (const auto* problem = std::get_if<std::string>(&scenario)) return Fail(*problem);
      plan.scenario = std::get<zelvoran::board::Scenario>(std::move(scenario));
    } else if (name == "--echo") {
      zelvoran::dsp::Echo echo;
      if (std::sscanf(value, "%lf,%lf", &echo.delayMs, &echo.relativeDb) != 2 ||
          echo.delayMs <= 0) {
        return Fail("--echo wants DELAY_MS,RELATIVE_DB");
      }
      plan.echoes.push_back(echo);
    } else if (name == "--crashes") {
      zelvoran::dsp::CrashPlan& c = plan.crashes;
      const int n = std::sscanf(value, "%lf,%lf,%lf", &c.perMinute, &c.lowDb, &c.highDb);
      if ((n != 1 && n != 3) || c.perMinute < 0 || c.lowDb > c.highDb) {
        return Fail("--crashes wants PER_MINUTE or PER_MINUTE,LOW_DB,HIGH_DB");
      }
    } else if (name == "--foreign") {
      zelvoran::dsp::ForeignSounder f;
      double kHz = 0;
      if (std::sscanf(value, "%d,%lf,%lf,%lf", &f.sounder.period, &f.sounder.chirp,
                      &f.sounder.strength, &kHz) != 4 ||
          f.sounder.period <= 0 || kHz == 0) {
        return Fail("--foreign wants PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S");
      }
      f.hzPerSecond = kHz * 1000;
      plan.foreign.push_back(f);
    } else if (!Number(value, x)) {
      return Fail(name + " wants a number, not " + value);
    } else if (name == "--seconds" && x > 0) {
      plan.seconds = x;
    } else if (name == "--rate" && x >= zelvoran::dsp::kLowestRate &&
               x <= zelvoran::dsp::kHighestRate && x == std::floor(x)) {
      plan.rate = static_cast<int>(x);
    } else if (name == "--ppm" && std::abs(x) < 1000) {
      plan.ppm = x;
    } else if (name == "--snr-shift") {
      plan.snrShift = x;
    } else if (name == "--snr-spread" && x >= 0) {
      plan.snrSpread = x;
    } else if (name == "--noise-dbfs" && x < 0) {
      plan.noiseDbfs = x;
    } else if (name == "--bursts" && x >= 0 && x <= 1) {
      plan.bursts.share = x;
    } else if (name == "--seed" && x >= 0) {
      plan.seed = static_cast<uint32_t>(x);
    } else {
      return Fail("unknown option or value out of range: " + name + " " + value);
    }
  }
  if (output.empty()) return Fail("--output FILE is needed");
  std::string error;
  if (!zelvoran::dsp::WriteRecording(plan, output, error)) return Fail(error);
  if (!truth.empty() && !zelvoran::dsp::WriteTruth(zelvoran::dsp::SweepsOf(plan), truth, error)) {
    return Fail(error);
  }
  return 0;
}
