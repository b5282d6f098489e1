/*
 * Finds out which SIMD instruction sets the running CPU offers, and routes filter and detector
 * passes to the kernels built for one of them.
 */
#include "BandLanes.h"

bool canRun (LaneWidth width) noexcept
{
    switch (width)
    {
        case LaneWidth::avx512:
            // The wide kernels need all four AVX-512 subsets; if any one is missing, the caller
            // falls back to a narrower width.
            return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
                   && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw");
        case LaneWidth::avx2:
            return __builtin_cpu_supports ("avx2");
        case LaneWidth::sse2:
        // SSE2, and any other value, counts as runnable without a check.
        default:
            return true;
    }
}

LaneWidth widestLanes() noexcept
{
    // Widths are tried from the widest down, so the first that runs wins.
    for (auto width : { LaneWidth::avx512, LaneWidth::avx2 })
        if (canRun (width))
            return width;

    return LaneWidth::sse2;
}

void runFilterPass (LaneWidth width, const FilterPass& pass) noexcept
{
    switch (width)
    {
        case LaneWidth::avx512: runFilterPassAvx512 (pass); break;
        case LaneWidth::avx2: runFilterPassAvx2 (pass); break;
        case LaneWidth::sse2:
        default: runFilterPassSse2 (pass); break;
    }
}

void runDetectorPass (LaneWidth width, const DetectorPass& pass) noexcept
{
    switch (width)
    {
        case LaneWidth::avx512: runDetectorPassAvx512 (pass); break;
        case LaneWidth::avx2: runDetectorPassAvx2 (pass); break;
        case LaneWidth::sse2:
        default: runDetectorPassSse2 (pass); break;
    }
}
