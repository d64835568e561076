// The options of zelvoran-synth:
//   zelvoran-synth --output FILE.wav|FILE.flac [--truth FILE] [--start HH:MM:SS[.s]]
//     [--seconds N] [--rate HZ] [--ppm P] [--scenario FILE] [--snr-shift DB]
//     [--snr-spread DB] [--noise-dbfs DB] [--echo MS,DB]... [--mono] [--seed N]
//     [--crashes PER_MINUTE[,LOW_DB,HIGH_DB]] [--bursts SHARE] [--agc]
//     [--foreign PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S]...
//     and the PPS pulse's shape (synth_pps_options.h)
#pragma once

#include <string>
#include <vector>

#include "dsp/synthetic_recording.h"
#include "options/command_line.h"

namespace zelvoran::dsp {

struct SynthOptions {
  RecordingPlan plan;        // with the default scenario
  std::string scenarioFile;  // the sounders instead, when named
  std::string output;
  std::string truth;
};

// The options, or how the program ends: after its help, its version or a problem.
options::Parsed<SynthOptions> ParseSynthArgs(const std::vector<std::string>& args);

}  // namespace zelvoran::dsp
