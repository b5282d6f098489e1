// The detector and filter passes compiled for avx512f, avx512dq, avx512vl, avx512bw, 8 double lanes per register.
// No fused multiply-add: every product and sum is rounded on its own, as in the scalar steps.

#include "BandLanes.h"

#include <immintrin.h>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx512bw")
#endif

#include "LaneKernels.h"

void runFilterPassAvx512 (const FilterPass& pass) noexcept { runFilterLanes<8> (pass); }
void runDetectorPassAvx512 (const DetectorPass& pass) noexcept { runDetectorLanes<8> (pass); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
