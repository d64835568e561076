// zelvoran-synth: a synthetic recording for tests and the demo.
#include <cstdio>
#include <string>

#include "dsp/synth_options.h"
#include "dsp/synthetic_recording.h"

namespace {

constexpr const char* kProgram = "zelvoran-synth";

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = zelvoran::dsp::ParseSynthArgs(zelvoran::options::Arguments(argc, argv));
  if (const auto* ending = std::get_if<zelvoran::options::Ending>(&parsed)) {
    return zelvoran::options::Finish(*ending, kProgram);
  }
  auto& options = std::get<zelvoran::dsp::SynthOptions>(parsed);
  if (!options.scenarioFile.empty()) {
    auto scenario = zelvoran::board::LoadScenario(options.scenarioFile);
    if (const auto* problem = std::get_if<std::string>(&scenario)) return Fail(*problem);
    options.plan.scenario = std::get<zelvoran::board::Scenario>(std::move(scenario));
  }
  std::string error;
  if (!zelvoran::dsp::WriteRecording(options.plan, options.output, error)) return Fail(error);
  if (!options.truth.empty() &&
      !zelvoran::dsp::WriteTruth(zelvoran::dsp::SweepsOf(options.plan), options.truth, error)) {
    return Fail(error);
  }
  return 0;
}
