// A steady tone in a spectrum taken through a periodic Hann window spanning the whole transform:
// where it is to a small part of a bin, and its complex amplitude, from its peak bin and the two
// beside it, by the window's own shape. The Hann window's skirts fall fast, but two tones two or
// three bins apart still overlap in their main lobes; a group of such tones is resolved by taking
// each one's neighbours out of its three bins and estimating it again, a few times round.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

struct HannTone {
  double bin;                      // fractional, -n/2 <= bin < n/2 (the spectrum wraps)
  std::complex<double> amplitude;  // per sample, as the tone was before the window
};

// The window's spectrum of `tone` at whole bin `k` of an `n`-point transform.
std::complex<double> HannResponse(const HannTone& tone, int64_t k, size_t n);

// The tone peaking at bin `k` from the values at k - 1, k and k + 1.
HannTone HannPeak(std::complex<double> below, std::complex<double> at, std::complex<double> above,
                  int64_t k, size_t n);

// Estimates `tones` (given roughly, each by a bin it peaks at) jointly from `spectrum`, which has
// `n` bins, bin b at index b mod n.
void ResolveHannTones(const Iq* spectrum, size_t n, std::vector<HannTone>& tones);

}  // namespace zelvoran::sdr
