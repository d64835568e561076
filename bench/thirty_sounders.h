// The benchmarks' band: thirty sounders at periods of 5 to 30 minutes, their chirp times at
// least 9 s apart within any 300 s (no two sweeps overlap), a few of them fading.
#pragma once

#include <cmath>

#include "board/scenario.h"

namespace zelvoran::dsp {

inline board::Scenario ThirtySounders() {
  board::Scenario scenario;
  scenario.dialKHz = 7150;
  const int periods[] = {300, 600, 900, 1800};
  const int counts[] = {10, 8, 6, 6};
  int n = 0;
  for (int p = 0; p < 4; ++p) {
    for (int i = 0; i < counts[p]; ++i, ++n) {
      board::Sounder s;
      s.period = periods[p];
      s.chirp = std::fmod(n * 9.7 + 3.123 * (p + 1), 300.0) + 300.0 * (i % (periods[p] / 300));
      s.delay = 0.002 + 0.0007 * n;
      s.strength = 11;
      s.heard = n % 7 == 3 ? 0.5 : 1;  // a few fade: sweeps not sent
      scenario.sounders.push_back(s);
    }
  }
  return scenario;
}

}  // namespace zelvoran::dsp
