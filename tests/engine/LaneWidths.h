#pragma once

#include "BandLanes.h"

#include <cstdio>

// The instruction sets the engine's lanes are compiled for, for tests that hold them to each other.
namespace lane_widths
{
inline constexpr LaneWidth all[] { LaneWidth::sse2, LaneWidth::avx2, LaneWidth::avx512 };

inline const char* nameOf (LaneWidth width)
{
    return width == LaneWidth::sse2 ? "SSE2" : width == LaneWidth::avx2 ? "AVX2"
                                                                        : "AVX-512";
}

// Runs check (width) for every lane width this machine runs, and reports the ones it skips.
template <typename Check>
void forEach (Check&& check)
{
    for (auto width : all)
    {
        if (canRun (width))
            check (width);
        else
            std::printf ("%s lanes: this processor cannot run them; skipped\n", nameOf (width));
    }
}
} // namespace lane_widths
