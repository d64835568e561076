// A loop over samples built twice on x86-64, for AVX2 and for the baseline, the one the
// processor has chosen when the program loads; elsewhere (aarch64: NEON is its baseline) once.
// Only the width of the vectors differs: each loop's sums are in lanes of its own, so the
// results are the same either way (and no multiply-add is fused without FMA in the target).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define ZELVORAN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define ZELVORAN_WIDE_VECTORS
#endif
