#pragma once

#include "BandFilter.h"

#include <array>
#include <type_traits>

// Two channels in the two lanes of one SSE register. Lane arithmetic is plain IEEE double
// arithmetic, so a stereo pair gives the same bits as two separate channels.
using StereoSample = double __attribute__ ((vector_size (16)));

// Runs a cascade of NumStages stages (the first a one-pole section when OnePoleFirst) with
// its filter memory held in locals for the length of a sub-block: one channel when Value is
// double, two channels (slots first and second) when Value is StereoSample.
template <int NumStages, bool OnePoleFirst, typename Value>
class CascadeRunner
{
public:
    CascadeRunner (const SvfStage* stagesToRun, SvfState* firstSlot, SvfState* secondSlot) noexcept
        : stages (stagesToRun), first (firstSlot), second (secondSlot)
    {
        for (int i = 0; i < NumStages; ++i)
        {
            s1[(size_t) i] = pack (first[i].s1, second[i].s1);
            s2[(size_t) i] = pack (first[i].s2, second[i].s2);
        }
    }

    ~CascadeRunner()
    {
        for (int i = 0; i < NumStages; ++i)
        {
            unpack (s1[(size_t) i], first[i].s1, second[i].s1);
            unpack (s2[(size_t) i], first[i].s2, second[i].s2);
        }
    }

    Value process (Value x) noexcept
    {
        auto y = x;
        for (int i = 0; i < NumStages; ++i)
        {
            const auto& stage = stages[i];
            if (OnePoleFirst && i == 0)
                y = onePoleStep (s1[0], stage.onePoleGain, stage.highPass, y);
            else
                y = twoPoleStep (s1[(size_t) i], s2[(size_t) i], stage, y);
        }
        return y;
    }

private:
    static Value pack (double a, [[maybe_unused]] double b) noexcept
    {
        if constexpr (std::is_same_v<Value, double>)
            return a;
        else
            return Value { a, b };
    }

    static void unpack (Value v, double& a, [[maybe_unused]] double& b) noexcept
    {
        if constexpr (std::is_same_v<Value, double>)
        {
            a = v;
        }
        else
        {
            a = v[0];
            b = v[1];
        }
    }

    const SvfStage* stages;
    SvfState* first;
    SvfState* second;
    std::array<Value, (size_t) NumStages> s1 {}, s2 {};

public:
    CascadeRunner (const CascadeRunner&) = delete;
    CascadeRunner& operator= (const CascadeRunner&) = delete;
};
