// One value of a sorted window put in the place of another, as a running median needs it.
#pragma once

#include <cstddef>

namespace zelvoran::dsp {

// `sorted` holds `count` values in order, `out` among them; afterwards it holds `in` instead
// of (one) `out`, still in order.
void ReplaceSorted(double* sorted, size_t count, double out, double in);

}  // namespace zelvoran::dsp
