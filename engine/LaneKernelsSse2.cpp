// The detector and filter passes compiled for sse2, 2 double lanes per register.
// No fused multiply-add: every product and sum is rounded on its own, as in the scalar steps.

#include "BandLanes.h"

#pragma GCC push_options
#pragma GCC target ("sse2")

#include "LaneKernels.h"

void runFilterPassSse2 (const FilterPass& pass) noexcept { runFilterLanes<2> (pass); }
void runDetectorPassSse2 (const DetectorPass& pass) noexcept { runDetectorLanes<2> (pass); }

#pragma GCC pop_options
