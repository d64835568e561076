// A short synthetic recording for the software board's device tests: 8000 frames a second,
// stereo with the PPS pulse on the right, 330 s from 12:01:00, in which one sounder is heard
// twice (so the period analysis names it) and another once.
#pragma once

#include <string>

#include "dsp/synthetic_recording.h"
#include "support/temp_dir.h"

namespace zelvoran::dsp::testing {

constexpr double kTwoSoundersStart = 43260;  // 12:01:00
constexpr int kTwoSoundersLines = 3;

// The recording's path, or empty with `error` set.
inline std::string WriteTwoSounders(const zelvoran::testing::TempDir& dir, std::string& error) {
  RecordingPlan plan;
  plan.rate = 8000;
  plan.startSecondOfDay = kTwoSoundersStart;
  plan.seconds = 330;
  // At the 7150 kHz dial the sweeps pass at 12:01:12.5 and 12:06:12.5, and 12:03:41.75.
  plan.scenario.sounders = {{300, 1.0, 0.01, 22, 1}, {300, 150.25, 0.005, 25, 1}};
  const std::string path = dir.File("two_sounders.wav");
  return WriteRecording(plan, path, error) ? path : std::string();
}

}  // namespace zelvoran::dsp::testing
