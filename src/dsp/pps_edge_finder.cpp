// A step is the difference of the means of two adjacent boxes, followed to its peak. Once
// the frames after it are in, the levels before and after are measured clear of the edge, at
// a distance set by the edge's own rise time (25 to 75 %): close for a sharp edge, so that hum
// or the droop of an AC-coupled input barely moves them, far for a slow RC, so that its tail
// is over. The middle is then where the signal crosses half way: a quadratic fitted to the
// samples from 30 to 70 % of the step when there are enough of them (a slow edge, where a fit
// takes out the noise), else the cubic through the four samples around the crossing (a sharp
// or band-limited edge, whose ringing is symmetric about its middle).
#include "dsp/pps_edge_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/pps_parts.h"
#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

constexpr double kBoxSeconds = 0.002;
constexpr double kReachSeconds = 0.003;
constexpr double kLongestRiseSeconds = 0.0015;  // 25 to 75 %: an RC of 1 ms takes 1.1 ms
constexpr double kMinGuardSeconds = 0.00025;
constexpr double kMinSpanSeconds = 0.001;
constexpr int64_t kGuardRises = 5;  // an RC's tail is within 0.1 % of its level by then
constexpr int64_t kSpanRises = 4;
constexpr double kNoiseBlockSeconds = 0.005;
constexpr double kLeastStep = 0.005;    // full scale: a pulse of 0.02 is four times this
constexpr double kNoiseFactor = 8;      // over the median block's RMS
constexpr double kShareOfTrain = 0.35;  // of the last step's height
constexpr double kTrainMemorySeconds = 2.5;
constexpr double kFitLow = 0.3;
constexpr double kFitHigh = 0.7;
constexpr int64_t kLeastFitted = 6;
constexpr int kBisections = 40;

int64_t Frames(double seconds, int rate) {
  return std::max<int64_t>(1, std::llround(seconds * rate));
}

struct Places {
  size_t under;  // values under `out`
  size_t below;  // values under `in`
};

// Counted over the whole window in one loop that the compiler vectorises, rather than searched
// for with branches that go either way at random. Named apart from the running floor's count:
// clang's chooser of a cloned function is not local to its file, even in an unnamed namespace.
ZELVORAN_WIDE_VECTORS
Places PlacesInWindow(const double* values, size_t count, double out, double in) {
  size_t under = 0;
  size_t below = 0;
  for (size_t i = 0; i < count; ++i) {
    under += values[i] < out ? 1 : 0;
    below += values[i] < in ? 1 : 0;
  }
  return {under, below};
}

size_t RingSize(int64_t frames) {
  size_t size = 1;
  while (size < static_cast<size_t>(frames)) size *= 2;
  return size;
}

}  // namespace

PpsEdgeFinder::PpsEdgeFinder(int rate)
    : rate_(rate),
      part_(Frames(kBoxSeconds / kPartsPerBox, rate)),
      box_(kPartsPerBox * part_),
      reach_(Frames(kReachSeconds, rate)),
      minGuard_(Frames(kMinGuardSeconds, rate)),
      minSpan_(Frames(kMinSpanSeconds, rate)),
      open_{0, part_},
      blockLength_(std::max<int64_t>(
          1, std::llround(kNoiseBlockSeconds * rate / static_cast<double>(part_)))) {
  const int64_t longest = Frames(kLongestRiseSeconds, rate);
  // From a step's coarse place to the far end of either level: the crossing within reach,
  // the rise within reach of it, then the guard and the span.
  lookaround_ = 2 * reach_ + kGuardRises * longest + minGuard_ + kSpanRises * longest + minSpan_;
  // An edge is measured while the rest of its run is already in the ring.
  ring_.assign(RingSize(2 * lookaround_ + 2 * box_ + 2 + static_cast<int64_t>(kRunFrames)), 0.f);
  mask_ = ring_.size() - 1;
  quietUntil_ = lookaround_;  // a level before the first step must be in the ring
  UpdateLimit();
}

// Every few milliseconds, not every frame: the noise from the median of the last blocks, and
// with it (and the train) the limit a step's box difference must pass.
void PpsEdgeFinder::EndNoiseBlock(double power) {
  double& slot = blockPower_[blocksDone_ % kNoiseBlocks];
  const size_t n = std::min(blocksDone_ + 1, kNoiseBlocks);
  double* sorted = sortedPower_.data();
  if (blocksDone_ < kNoiseBlocks) {
    size_t at = n - 1;  // the window fills: the new block goes in from its end
    for (; at > 0 && sorted[at - 1] > power; --at) sorted[at] = sorted[at - 1];
    sorted[at] = power;
  } else {
    // The newest block takes the oldest one's place in the sorted window, and only those
    // between move by one to keep it in order.
    const Places places = PlacesInWindow(sorted, n, slot, power);
    const size_t from = places.under;                         // the first equal to the oldest
    const size_t to = places.below - (slot < power ? 1 : 0);  // once the oldest is gone
    if (to > from) {
      std::copy(sorted + from + 1, sorted + to + 1, sorted + from);
    } else if (to < from) {
      std::copy_backward(sorted + to, sorted + from, sorted + from + 1);
    }
    sorted[to] = power;
  }
  slot = power;
  ++blocksDone_;
  // Where the median has not moved, neither has the noise.
  if (sorted[n / 2] != median_) {
    median_ = sorted[n / 2];
    noise_ = std::sqrt(median_ / static_cast<double>(blockLength_)) / static_cast<double>(box_);
  }
  UpdateLimit();
}

double PpsEdgeFinder::Threshold() const {
  double threshold = std::max(kLeastStep, kNoiseFactor * noise_);
  const bool trainHeard =
      lastStep_ >= 0 && static_cast<double>(frame_ - lastStep_) < kTrainMemorySeconds * rate_;
  if (trainHeard) threshold = std::max(threshold, kShareOfTrain * trainHeight_);
  return threshold;
}

void PpsEdgeFinder::UpdateLimit() {
  limit_ = Threshold() * static_cast<double>(box_);
}

size_t PpsEdgeFinder::Scan(const float* samples, size_t stride, size_t count, PpsStep* steps,
                           size_t room) {
  size_t found = 0;
  // A run at a time into the ring, up to its end at most so that the run is all of a piece.
  for (size_t run = 0; run < count;) {
    const size_t first = static_cast<size_t>(frame_) & mask_;
    const size_t length = std::min({kRunFrames, count - run, ring_.size() - first});
    found += ScanRun(samples + run * stride, stride, length, steps + found, room - found);
    run += length;
  }
  return found;
}

// The run of `length` frames from frame_ on, kept in the ring at frame_ as its parts are summed.
// The sums are taken first, all of a piece, after the last kParts parts, so that they need not wait
// on the boxes and each box's leaving part is a fixed distance back; the part begun in an earlier
// run is finished first. The boxes then move on by a part: the later box holds the last
// kPartsPerBox parts, the earlier one those before. Their sums and the noise block's are carried
// from part to part in locals (a member would make each add wait on a store); frame_ is brought up
// to date for what reads it.
size_t PpsEdgeFinder::ScanRun(const float* samples, size_t stride, size_t length, PpsStep* steps,
                              size_t room) {
  std::array<double, kParts + kRunFrames> window;  // a part is a frame at least
  std::copy(parts_.begin(), parts_.end(), window.begin());
  const int64_t firstEnd = frame_ + open_.left;  // where the part being filled ends
  float* kept = ring_.data() + (static_cast<size_t>(frame_) & mask_);
  const size_t parts =
      KeepParts(samples, stride, length, part_, open_, kept, window.data() + kParts);
  const int64_t runEnd = frame_ + static_cast<int64_t>(length);
  size_t found = 0;
  double later = sumLater_;
  double earlier = sumEarlier_;
  double noise = blockSum_;
  int64_t noiseParts = blockParts_;
  int64_t end = firstEnd;
  for (size_t p = 0; p < parts; ++p, end += part_) {
    // While no step is followed, the parts under the limit before the noise block's last need
    // only their sums: the limit stands until that part ends the block.
    if (sign_ == 0) {
      const double limit = limit_;
      const int64_t quietUntil = quietUntil_;
      const size_t stop = std::min(parts, p + static_cast<size_t>(blockLength_ - 1 - noiseParts));
      for (; p < stop; ++p, end += part_) {
        const double nextLater = later + (window[kParts + p] - window[kPartsPerBox + p]);
        const double nextEarlier = earlier + (window[kPartsPerBox + p] - window[p]);
        const double difference = nextLater - nextEarlier;
        if (std::abs(difference) > limit && end - box_ >= quietUntil) break;
        later = nextLater;
        earlier = nextEarlier;
        noise += difference * difference;
        ++noiseParts;
      }
      if (p == parts) break;
    }
    const double sum = window[kParts + p];
    const double leaving = window[kPartsPerBox + p];
    const double left = window[p];  // kParts ago
    later += sum - leaving;
    earlier += leaving - left;
    const double difference = later - earlier;  // box_ times the step seen
    noise += difference * difference;
    if (++noiseParts == blockLength_) {
      frame_ = end;
      EndNoiseBlock(noise);
      noise = 0;
      noiseParts = 0;
    }
    if (sign_ == 0 && (std::abs(difference) <= limit_ || end - box_ < quietUntil_)) continue;
    frame_ = end;
    PpsStep step{};
    if (Follow(difference, step) && found < room) steps[found++] = step;
  }
  std::copy_n(window.begin() + static_cast<std::ptrdiff_t>(parts), kParts, parts_.begin());
  frame_ = runEnd;
  sumLater_ = later;
  sumEarlier_ = earlier;
  blockSum_ = noise;
  blockParts_ = noiseParts;
  return found;
}

// A step over the limit is followed to its peak, then measured once the frames after it are
// in; true when it was measured as a step.
bool PpsEdgeFinder::Follow(double difference, PpsStep& step) {
  const int64_t boundary = frame_ - box_;
  if (sign_ == 0) {
    sign_ = difference > 0 ? 1 : -1;
    peak_ = std::abs(difference);
    peakAt_ = boundary;
    return false;
  }
  if (measureAt_ < 0) {
    if (sign_ * difference > peak_) {
      peak_ = sign_ * difference;
      peakAt_ = boundary;
    } else if (sign_ * difference < peak_ / 2 || boundary - peakAt_ >= box_) {
      measureAt_ = peakAt_ + lookaround_;
    }
    return false;
  }
  if (frame_ <= measureAt_) return false;
  const bool measured = Measure(step);
  UpdateLimit();
  sign_ = 0;
  measureAt_ = -1;
  return measured;
}

double PpsEdgeFinder::MeanOf(int64_t first, int64_t last, double sign) const {
  double sum = 0;
  for (int64_t n = first; n <= last; ++n) sum += At(n);
  return sign * sum / static_cast<double>(last - first + 1);
}

// The first frame at or over `mid` after one under it, nearest to `near`.
bool PpsEdgeFinder::Crossing(double mid, double sign, int64_t near, int64_t reach,
                             int64_t& at) const {
  for (int64_t offset = 0; offset <= reach; ++offset) {
    for (const int64_t n : {near + offset, near - offset}) {
      if (sign * At(n - 1) < mid && sign * At(n) >= mid) {
        at = n;
        return true;
      }
    }
  }
  return false;
}

bool PpsEdgeFinder::Measure(PpsStep& step) {
  const double sign = sign_;
  const int64_t coarse = peakAt_;
  Levels levels{MeanOf(coarse - box_, coarse - 1, sign), MeanOf(coarse, coarse + box_ - 1, sign)};
  int64_t at = coarse;
  int64_t quietFrom = coarse + box_;
  for (int pass = 0; pass < 2; ++pass) {
    const double rise = levels.after - levels.before;
    if (rise <= 0 || !Crossing(levels.before + rise / 2, sign, at, reach_, at)) return false;
    const double low = levels.before + rise / 4;
    const double high = levels.before + 3 * rise / 4;
    int64_t start = at - 1;
    while (start > at - reach_ && sign * At(start) >= low) --start;
    int64_t end = at;
    while (end < at + reach_ && sign * At(end) <= high) ++end;
    const int64_t rising = std::clamp<int64_t>(end - start, 1, Frames(kLongestRiseSeconds, rate_));
    const int64_t guard = kGuardRises * rising + minGuard_;
    const int64_t span = kSpanRises * rising + minSpan_;
    levels = {MeanOf(start - guard - span, start - guard, sign),
              MeanOf(end + guard, end + guard + span, sign)};
    quietFrom = std::max(quietFrom, end + guard + span);
  }
  const double rise = levels.after - levels.before;
  if (rise < Threshold() / 2 || !Crossing(levels.before + rise / 2, sign, at, reach_, at)) {
    return false;
  }
  step.frame = Middle(levels.before + rise / 2, sign, at, levels);
  step.height = sign * rise;
  quietUntil_ = quietFrom;
  trainHeight_ = rise;
  lastStep_ = frame_;
  return true;
}

double PpsEdgeFinder::Middle(double mid, double sign, int64_t at, const Levels& levels) const {
  const double rise = levels.after - levels.before;
  const double low = levels.before + kFitLow * rise;
  const double high = levels.before + kFitHigh * rise;
  const auto y = [&](int64_t n) { return sign * At(n); };
  int64_t first = at - 1;
  while (first > at - reach_ && y(first - 1) >= low && y(first - 1) <= high) --first;
  int64_t last = at;
  while (last < at + reach_ && y(last + 1) >= low && y(last + 1) <= high) ++last;
  if (y(first) >= low && y(last) <= high && last - first + 1 >= kLeastFitted) {
    // Least squares y = p0 + p1 u + p2 u^2 with u = n - at.
    double s[5] = {}, t[3] = {};
    for (int64_t n = first; n <= last; ++n) {
      const double u = static_cast<double>(n - at);
      double power = 1;
      for (double& si : s) {
        si += power;
        power *= u;
      }
      t[0] += y(n);
      t[1] += y(n) * u;
      t[2] += y(n) * u * u;
    }
    // Cramer's rule on the normal equations.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                         double h, double i) {
      return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double det = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    if (det != 0) {
      const double p0 = det3(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / det;
      const double p1 = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / det;
      const double p2 = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / det;
      // The root of p2 u^2 + p1 u + p0 - mid on the rising side, in its stable form.
      const double c = p0 - mid;
      const double disc = p1 * p1 - 4 * p2 * c;
      if (p1 > 0 && disc >= 0) {
        const double u = -2 * c / (p1 + std::sqrt(disc));
        if (u > -static_cast<double>(reach_) && u < static_cast<double>(reach_)) {
          return static_cast<double>(at) + u;
        }
      }
    }
  }
  // The cubic through the samples at at-2 .. at+1 crosses `mid` between at-1 and at.
  const double ym2 = y(at - 2), ym1 = y(at - 1), y0 = y(at), y1 = y(at + 1);
  const auto cubic = [&](double u) {  // u = 0 at at-1, 1 at at
    return ym2 * (-u * (u - 1) * (u - 2) / 6) + ym1 * ((u + 1) * (u - 1) * (u - 2) / 2) +
           y0 * (-(u + 1) * u * (u - 2) / 2) + y1 * ((u + 1) * u * (u - 1) / 6);
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < kBisections; ++i) {
    const double m = (lo + hi) / 2;
    (cubic(m) < mid ? lo : hi) = m;
  }
  return static_cast<double>(at - 1) + (lo + hi) / 2;
}

}  // namespace zelvoran::dsp
