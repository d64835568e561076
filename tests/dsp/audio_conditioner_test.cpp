#include "dsp/audio_conditioner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zelvoran::dsp {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Interleaved frames: the wanted channel at `channel`, the other one loud, so that a stride
// gone wrong shows.
std::vector<float> Interleave(const std::vector<float>& wanted, size_t stride, size_t channel) {
  std::vector<float> frames(wanted.size() * stride, 0.9f);
  for (size_t i = 0; i < wanted.size(); ++i) frames[i * stride + channel] = wanted[i];
  return frames;
}

TEST(AudioConditionerTest, LimitsSilencesWhatIsNoNumberAndSumsThePower) {
  struct Case {
    std::vector<float> in;
    float gain;
    std::vector<float> out;
    bool clipped;
  };
  const Case cases[] = {
      {{0.1f, -0.2f, 0.3f}, 1, {0.1f, -0.2f, 0.3f}, false},
      {{0.5f, -0.5f}, 2, {1, -1}, true},              // the gain reaches full scale
      {{0.6f, -0.7f, 0.1f}, 2, {1, -1, 0.2f}, true},  // and over it
      {{0.1f, std::nanf(""), kInf, -kInf}, 1, {0.1f, 0, 0, 0}, true},  // no number: silence
      {{1e30f, -1e30f}, 1e19f, {1, -1}, true},  // a finite sample the gain makes infinite
      {{}, 1, {}, false},
  };
  for (const Case& c : cases) {
    for (const size_t stride : {1, 2, 3}) {
      const size_t channel = stride - 1;
      // Long enough to go through the vectorised loops and their tails.
      std::vector<float> wanted, expected;
      for (int r = 0; r < 7; ++r) {
        wanted.insert(wanted.end(), c.in.begin(), c.in.end());
        expected.insert(expected.end(), c.out.begin(), c.out.end());
      }
      const std::vector<float> frames = Interleave(wanted, stride, channel);
      std::vector<float> out(wanted.size(), -5);
      const LevelSum sum =
          Condition(frames.data() + channel, stride, wanted.size(), c.gain, out.data());
      double power = 0;
      for (const float x : expected) power += static_cast<double>(x) * x;
      EXPECT_EQ(out, expected) << "stride " << stride;
      EXPECT_NEAR(sum.power, power, 1e-12 * (1 + power)) << "stride " << stride;
      EXPECT_EQ(sum.clipped, c.clipped) << "stride " << stride;
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
