// The PPS channel kept and summed by parts: the kept samples are the channel's with every sample
// that is no number as 0, and each part's sum is the one a plain loop gives, to the last bit, for
// every part length, stride and way of cutting the channel into runs.
#include "dsp/pps_parts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zelvoran::dsp {
namespace {

float Cleaned(float x) {
  return std::isfinite(x) ? x : 0.f;
}

// Four lanes of every fourth frame, (l0 + l1) + (l2 + l3), then the rest one by one.
double LaneSum(const std::vector<float>& x, size_t first, size_t count) {
  double lanes[4] = {};
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    for (size_t j = 0; j < 4; ++j) lanes[j] += static_cast<double>(x[first + k + j]);
  }
  double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  for (; k < count; ++k) sum += static_cast<double>(x[first + k]);
  return sum;
}

struct Parts {
  std::vector<float> kept;
  std::vector<uint64_t> sums;  // as bits, so that a difference in the last one shows
};

// The plain loop: each run's piece of the part it began in added to that part's sum so far.
Parts PlainParts(const std::vector<float>& channel, size_t part, const std::vector<size_t>& runs) {
  Parts out;
  for (float x : channel) out.kept.push_back(Cleaned(x));
  double open = 0;
  size_t left = part;
  for (size_t done = 0, r = 0; done < channel.size(); ++r) {
    const size_t run = std::min(runs[r % runs.size()], channel.size() - done);
    for (size_t at = done; at < done + run;) {
      const size_t piece = std::min(left, done + run - at);
      open += LaneSum(out.kept, at, piece);
      left -= piece;
      at += piece;
      if (left == 0) {
        out.sums.push_back(std::bit_cast<uint64_t>(open));
        open = 0;
        left = part;
      }
    }
    done += run;
  }
  return out;
}

// The channel as the right one of `stride`, its last sample the buffer's last, so that a read
// past it is caught.
Parts KeptParts(const std::vector<float>& channel, size_t stride, size_t part,
                const std::vector<size_t>& runs) {
  std::vector<float> frames(channel.size() * stride, 0.5f);
  for (size_t i = 0; i < channel.size(); ++i) frames[i * stride + stride - 1] = channel[i];
  Parts out;
  out.kept.assign(channel.size(), -1.f);
  std::vector<double> sums(channel.size() + 1);
  OpenPart open{0, static_cast<int64_t>(part)};
  for (size_t done = 0, r = 0; done < channel.size(); ++r) {
    const size_t run = std::min(runs[r % runs.size()], channel.size() - done);
    const size_t count =
        KeepParts(frames.data() + done * stride + stride - 1, stride, run,
                  static_cast<int64_t>(part), open, out.kept.data() + done, sums.data());
    for (size_t i = 0; i < count; ++i) out.sums.push_back(std::bit_cast<uint64_t>(sums[i]));
    done += run;
  }
  return out;
}

// Values of every size and sign, so that the order of the adds shows in the sums.
std::vector<float> Channel(size_t frames, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> mantissa(-1.f, 1.f);
  std::uniform_int_distribution<int> exponent(-40, 3);
  std::vector<float> channel(frames);
  for (float& x : channel) x = std::ldexp(mantissa(random), exponent(random));
  return channel;
}

TEST(PpsPartsTest, SumsAndKeepsAsAPlainLoop) {
  const size_t frames = 3000;
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::vector<size_t> brokenAt;  // frames made no number: NaN, +inf, -inf in turn
  };
  const std::vector<Case> cases = {
      {"every sample a number", {}},
      {"the first frame", {0}},
      {"the last frame", {frames - 1}},
      {"a part's frame over a multiple of four, and both infinities in one part",
       {10, 130, 131, 2047}},
      {"many, close together", {400, 401, 402, 403, 404, 405, 406, 407, 1500, 1510}},
  };
  for (const Case& c : cases) {
    std::vector<float> channel = Channel(frames, 3);
    for (size_t b = 0; b < c.brokenAt.size(); ++b) {
      channel[c.brokenAt[b]] = b % 3 == 0 ? nan : b % 3 == 1 ? INFINITY : -INFINITY;
    }
    for (const size_t part : {11u, 12u, 24u, 48u, 6u, 1u, 5u}) {
      for (const size_t stride : {1u, 2u, 3u}) {
        for (const auto& runs :
             std::vector<std::vector<size_t>>{{1024}, {1}, {7, 1000, 3}, {47, 48, 49}, {2999}}) {
          SCOPED_TRACE(std::string(c.name) + ", part " + std::to_string(part) + ", stride " +
                       std::to_string(stride) + ", runs from " + std::to_string(runs.front()));
          const Parts plain = PlainParts(channel, part, runs);
          const Parts kept = KeptParts(channel, stride, part, runs);
          ASSERT_EQ(kept.sums, plain.sums);
          ASSERT_EQ(kept.kept, plain.kept);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
