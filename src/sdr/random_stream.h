// A seeded random stream that gives the same numbers on every machine (xoshiro256** seeded by
// splitmix64), so a synthetic recording is the same file wherever it is made. Separate streams
// of one seed are told apart by `stream`.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace zelvoran::sdr {

class RandomStream {
 public:
  RandomStream(uint64_t seed, uint64_t stream) {
    uint64_t x = seed ^ (stream * 0x9E3779B97F4A7C15ull);
    for (auto& s : state_) s = SplitMix(x);
  }

  uint64_t Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [0, n).
  uint64_t Below(uint64_t n) { return static_cast<uint64_t>(Uniform() * static_cast<double>(n)); }
  // Two independent standard normal values (Box-Muller).
  void Normals(double& a, double& b) {
    const double r = std::sqrt(-2 * std::log(1 - Uniform()));
    const double t = 2 * std::numbers::pi * Uniform();
    a = r * std::cos(t);
    b = r * std::sin(t);
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_[4];
};

}  // namespace zelvoran::sdr
