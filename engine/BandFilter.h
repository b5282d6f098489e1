#pragma once

#include "BandSnapshot.h"

#include <array>
#include <complex>

// One topology-preserving state-variable filter stage: a two-pole section with outputs
// mixed as m0 * x + m1 * bp + m2 * lp, or a one-pole low- or high-pass section.
struct SvfStage
{
    bool onePole = false;
    bool highPass = false; // one-pole stages: output x - lp instead of lp
    double g = 0.0;        // tan (pi f / fs), scaled for shelves
    double k = 1.0;        // damping, 1 / Q
    double m0 = 1.0;
    double m1 = 0.0;
    double m2 = 0.0;
    double a1 = 0.0;          // 1 / (1 + g (g + k))
    double a2 = 0.0;          // g * a1
    double a3 = 0.0;          // g * a2
    double onePoleGain = 0.0; // g / (1 + g), one-pole stages only
};

// Integrator memory of one stage for one channel.
struct SvfState
{
    double s1 = 0.0;
    double s2 = 0.0;
};

// Up to four stages in series; a cascade without stages passes the signal unchanged.
struct FilterCascade
{
    static constexpr int maxStages = 4;

    std::array<SvfStage, maxStages> stages {};
    int numStages = 0;

    // Appends a two-pole stage with the given integrator gain, damping and output weights.
    void addStage (double g, double k, double m0, double m1, double m2) noexcept;
};

// A two-pole stage with the given integrator gain, damping and output weights.
SvfStage makeTwoPoleStage (double g, double k, double m0, double m1, double m2) noexcept;

// Designs the band's cascade; gainDb replaces the snapshot's own gain. Pure and allocation-free.
FilterCascade designBandFilter (const BandSnapshot& band, float gainDb, double sampleRate) noexcept;

// The two halves of designBandFilter, for callers that keep the warped frequency between
// designs: the design frequency clamped to 10 Hz .. 0.49 fs, its integrator gain
// tan (pi f / fs), and the design from that gain.
double designFrequency (float freq, double sampleRate) noexcept;
double warpFrequency (double frequency, double sampleRate) noexcept;
FilterCascade designBandFilterWarped (const BandSnapshot& band, float gainDb, double g) noexcept;

// The same design written over an earlier one, for a caller that redesigns every sub-block:
// the cascade ends up exactly as designBandFilterWarped returns it, without building a new one.
void designBandFilterWarped (FilterCascade& cascade, const BandSnapshot& band, float gainDb, double g) noexcept;

// The exact complex response of the running digital cascade at frequencyHz.
std::complex<double> cascadeResponse (const FilterCascade& cascade, double frequencyHz, double sampleRate) noexcept;

// Per-sample steps, inline because they run in the audio loop. The SIMD lane kernels
// (LaneKernels.h) restate them operation for operation for vectors of doubles.
inline double onePoleStep (double& s1, double gain, bool highPass, double x) noexcept
{
    const double v = (x - s1) * gain;
    const double lp = s1 + v;
    s1 = lp + v;
    return highPass ? x - lp : lp;
}

inline double twoPoleStep (double& s1, double& s2, const SvfStage& stage, double x) noexcept
{
    const double d = x - s2;
    const double bp = stage.a1 * s1 + stage.a2 * d;
    const double lp = s2 + stage.a2 * s1 + stage.a3 * d;
    s1 = 2.0 * bp - s1;
    s2 = 2.0 * lp - s2;
    return stage.m0 * x + stage.m1 * bp + stage.m2 * lp;
}

inline double processSvfStage (SvfState& state, const SvfStage& stage, double x) noexcept
{
    if (stage.onePole)
        return onePoleStep (state.s1, stage.onePoleGain, stage.highPass, x);

    return twoPoleStep (state.s1, state.s2, stage, x);
}

// states holds at least cascade.numStages elements, element i belonging to stage i.
inline double processCascade (const FilterCascade& cascade, SvfState* states, double x) noexcept
{
    auto y = x;
    for (int i = 0; i < cascade.numStages; ++i)
        y = processSvfStage (states[i], cascade.stages[(size_t) i], y);
    return y;
}
