// Where the two go is counted over the whole window in one loop that the compiler vectorises,
// rather than searched for with branches that go either way at random; only the values
// between the two places then move, one step each.
#include "dsp/sorted_replace.h"

#include <algorithm>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

struct Places {
  size_t under;  // values under `out`
  size_t below;  // values under `in`
};

ZELVORAN_WIDE_VECTORS
Places Count(const double* values, size_t count, double out, double in) {
  size_t under = 0;
  size_t below = 0;
  for (size_t i = 0; i < count; ++i) {
    under += values[i] < out ? 1 : 0;
    below += values[i] < in ? 1 : 0;
  }
  return {under, below};
}

}  // namespace

void ReplaceSorted(double* sorted, size_t count, double out, double in) {
  const Places places = Count(sorted, count, out, in);
  const size_t from = places.under;                     // the first equal to `out`
  const size_t to = places.below - (out < in ? 1 : 0);  // once `out` is gone
  if (to > from) {
    std::copy(sorted + from + 1, sorted + to + 1, sorted + from);
  } else if (to < from) {
    std::copy_backward(sorted + to, sorted + from, sorted + from + 1);
  }
  sorted[to] = in;
}

}  // namespace zelvoran::dsp
