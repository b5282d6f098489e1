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
    CascadeRunner (const SvfStage* stages, SvfState* firstSlot, SvfState* secondSlot) noexcept
        : first (firstSlot), second (secondSlot)
    {
        for (int i = 0; i < NumStages; ++i)
        {
            const auto& stage = stages[i];
            coefficients[(size_t) i] = { pack (stage.a1, stage.a1), pack (stage.a2, stage.a2), pack (stage.a3, stage.a3),
                                         pack (stage.m0, stage.m0), pack (stage.m1, stage.m1), pack (stage.m2, stage.m2) };
            s1[(size_t) i] = pack (first[i].s1, second[i].s1);
            s2[(size_t) i] = pack (first[i].s2, second[i].s2);
        }

        if constexpr (OnePoleFirst)
        {
            onePoleGain = pack (stages[0].onePoleGain, stages[0].onePoleGain);
            highPass = stages[0].highPass;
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
            if (OnePoleFirst && i == 0)
                y = onePoleStep (s1[0], onePoleGain, highPass, y);
            else
                y = twoPoleStep (s1[(size_t) i], s2[(size_t) i], coefficients[(size_t) i], y);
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

    // The stage weights, repeated in every lane so that no sample has to spread them.
    struct Coefficients
    {
        Value a1, a2, a3, m0, m1, m2;
    };

    SvfState* first;
    SvfState* second;
    std::array<Coefficients, (size_t) NumStages> coefficients {};
    Value onePoleGain {};
    bool highPass = false;
    std::array<Value, (size_t) NumStages> s1 {}, s2 {};

public:
    CascadeRunner (const CascadeRunner&) = delete;
    CascadeRunner& operator= (const CascadeRunner&) = delete;
};
