#pragma once

#include "BandLanes.h"

#include <vector>

// The instruction sets the engine's lanes are compiled for, for tests that hold them to each other.
namespace lane_widths
{
inline constexpr LaneWidth all[] { LaneWidth::sse2, LaneWidth::avx2, LaneWidth::avx512 };

inline const char* nameOf (LaneWidth width)
{
    return width == LaneWidth::sse2 ? "SSE2" : width == LaneWidth::avx2 ? "AVX2"
                                                                        : "AVX-512";
}

// The lane widths this machine runs.
inline std::vector<LaneWidth> runnable()
{
    std::vector<LaneWidth> widths;
    for (auto width : all)
        if (canRun (width))
            widths.push_back (width);
    return widths;
}
} // namespace lane_widths
