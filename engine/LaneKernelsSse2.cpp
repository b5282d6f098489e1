// The detector and filter passes compiled for sse2, 2 double lanes per register.
// No fused multiply-add: every product and sum is rounded on its own, as in the scalar steps.

#include "BandLanes.h"

#include <immintrin.h>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif

#include "LaneKernels.h"

void runFilterPassSse2 (const FilterPass& pass) noexcept { runFilterLanes<2> (pass); }
void runDetectorPassSse2 (const DetectorPass& pass) noexcept { runDetectorLanes<2> (pass); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
