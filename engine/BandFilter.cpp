/*
 * Turns a band's type, frequency, Q, slope and a gain in dB into a cascade of up to four
 * state-variable stages, and computes that cascade's frequency response. The frequency is clamped
 * and prewarped into the integrator gain g with tan (pi f / fs). Each filter type then maps g, the
 * clamped Q and the gain to damping and output weights, and makeTwoPoleStage precomputes the
 * coefficients that twoPoleStep multiplies per sample. The in-place overload clears the stages a
 * shorter design leaves unused. cascadeResponse evaluates each stage's analog prototype at the
 * warped frequency.
 */
#include "BandFilter.h"

#include "Parameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
// The lower limit of the design frequency; the upper limit is 0.49 of the sample rate, because tan
// (pi f / fs) grows without bound towards fs / 2.
constexpr double lowestDesignFrequency = 10.0;
constexpr double highestDesignFrequencyRatio = 0.49;
// Band Q is clamped to 0.025 .. 40 before any damping 1 / Q is formed.
constexpr double minimumQ = 0.025;
constexpr double maximumQ = 40.0;
// A band Q equal to this leaves a Butterworth cut unchanged; other values scale only its last
// stage.
constexpr double butterworthQ = 0.70710678;
// Response frequencies are clamped just below Nyquist so that the tangent stays finite.
constexpr double highestResponseFrequencyRatio = 0.4999;

struct ButterworthStages
{
    // Odd orders start with a one-pole section; q holds the two-pole stages' qualities in the
    // order they are added.
    bool onePoleFirst;
    int numTwoPole;
    std::array<double, 4> q;
};

// Stage qualities of the Butterworth cut filters, ascending, per order.
ButterworthStages butterworthStageQ (int order) noexcept
{
    switch (order)
    {
        case 1: return { true, 0, {} };
        case 2: return { false, 1, { 0.70710678 } };
        case 3: return { true, 1, { 1.0 } };
        case 4: return { false, 2, { 0.5411961, 1.30656296 } };
        case 6: return { false, 3, { 0.51763809, 0.70710678, 1.93185165 } };
        case 8: return { false, 4, { 0.50979558, 0.60134489, 0.89997622, 2.56291545 } };
        // Any order not listed, such as one from a slope that is not a multiple of 6, gets no
        // stages and the cut passes the signal unchanged.
        default: return { false, 0, {} };
    }
}

void designCut (FilterCascade& cascade, bool lowCut, int slopeIndex, double g, double q) noexcept
{
    // The slope index is clamped into the table, and each order adds 6 dB per octave, so a 24 dB
    // slope gives order 4 and two stages with Q 0.541 and 1.307.
    const auto order = slopeDbPerOctave[(size_t) std::clamp (slopeIndex, 0, numSlopes - 1)] / 6;
    const auto stages = butterworthStageQ (order);

    if (stages.onePoleFirst)
    {
        auto& stage = cascade.stages[(size_t) cascade.numStages++];
        // The stage is reset first, so coefficients from an earlier design in this slot do not
        // stay behind.
        stage = SvfStage {};
        stage.onePole = true;
        stage.highPass = lowCut;
        stage.g = g;
        stage.onePoleGain = g / (1.0 + g);
    }

    for (int j = 0; j < stages.numTwoPole; ++j)
    {
        const auto isLast = j == stages.numTwoPole - 1;
        // For example, order 4 with band Q 1.0 gives a last stage Q of 1.30656 * 1.0 / 0.70710678,
        // about 1.848, while the first stays 0.541.
        const auto stageQ = stages.q[(size_t) j] * (isLast ? q / butterworthQ : 1.0);
        const auto k = 1.0 / stageQ;

        // Because x = hp + k bp + lp in this topology, the weights 1, -k, -1 give the high-pass
        // output; a high cut takes lp alone.
        if (lowCut)
            cascade.addStage (g, k, 1.0, -k, -1.0);
        else
            cascade.addStage (g, k, 0.0, 0.0, 1.0);
    }
}
} // namespace

SvfStage makeTwoPoleStage (double g, double k, double m0, double m1, double m2) noexcept
{
    SvfStage stage;
    stage.g = g;
    stage.k = k;
    stage.m0 = m0;
    stage.m1 = m1;
    stage.m2 = m2;
    // Computed once per design, so the per-sample step needs only multiplies and adds.
    stage.a1 = 1.0 / ((g + k) * g + 1.0);
    stage.a2 = g * stage.a1;
    stage.a3 = g * stage.a2;
    return stage;
}

void FilterCascade::addStage (double g, double k, double m0, double m1, double m2) noexcept
{
    stages[(size_t) numStages++] = makeTwoPoleStage (g, k, m0, m1, m2);
}

double designFrequency (float freq, double sampleRate) noexcept
{
    const auto f = (double) freq;
    const auto highest = highestDesignFrequencyRatio * sampleRate;
    // At 48 kHz, 30000 Hz becomes 23520 Hz and 5 Hz becomes 10 Hz.
    return f > highest ? highest : std::max (f, lowestDesignFrequency);
}

double warpFrequency (double frequency, double sampleRate) noexcept
{
    return std::tan (pi * frequency / sampleRate);
}

FilterCascade designBandFilter (const BandSnapshot& band, float gainDb, double sampleRate) noexcept
{
    return designBandFilterWarped (band, gainDb, warpFrequency (designFrequency (band.freq, sampleRate), sampleRate));
}

FilterCascade designBandFilterWarped (const BandSnapshot& band, float gainDb, double g) noexcept
{
    FilterCascade cascade;
    designBandFilterWarped (cascade, band, gainDb, g);
    return cascade;
}

void designBandFilterWarped (FilterCascade& cascade, const BandSnapshot& band, float gainDb, double g) noexcept
{
    // The earlier stage count is kept so that the stages this design drops can be cleared at the
    // end.
    const auto earlierStages = cascade.numStages;
    cascade.numStages = 0;

    const auto bandQ = (double) band.q;
    const auto q = bandQ > maximumQ ? maximumQ : std::max (bandQ, minimumQ);
    // The square root of the linear gain: +12 dB gives a of about 1.995, and a squared, about
    // 3.98, is the gain a bell reaches at its centre or a shelf in its shelved range.
    const auto a = std::pow (10.0, (double) gainDb / 40.0);

    switch (band.type)
    {
        case (int) FilterType::bell:
        {
            // At the centre frequency bp equals x / k, so the output is x + (a * a - 1) x = a * a
            // * x; dividing the damping by a narrows a boost and widens a cut.
            const auto k = 1.0 / (q * a);
            cascade.addStage (g, k, 1.0, k * (a * a - 1.0), 0.0);
            break;
        }
        case (int) FilterType::lowShelf:
        {
            const auto k = 1.0 / q;
            // At DC bp is zero and lp equals x, so the gain there is 1 + (a * a - 1) = a * a. The
            // high shelf below mirrors this, with unity at DC and a * a at high frequencies. Both
            // scale g by the square root of a to move the corner.
            cascade.addStage (g / std::sqrt (a), k, 1.0, k * (a - 1.0), a * a - 1.0);
            break;
        }
        case (int) FilterType::highShelf:
        {
            const auto k = 1.0 / q;
            cascade.addStage (g * std::sqrt (a), k, a * a, k * (1.0 - a) * a, 1.0 - a * a);
            break;
        }
        case (int) FilterType::lowCut:
        case (int) FilterType::highCut:
            // Cut filters ignore gainDb.
            designCut (cascade, band.type == (int) FilterType::lowCut, band.slope, g, q);
            break;
        case (int) FilterType::notch:
        {
            const auto k = 1.0 / q;
            // x - k bp equals hp + lp, which is zero at the centre frequency; the band-pass output
            // k bp is unity there.
            cascade.addStage (g, k, 1.0, -k, 0.0);
            break;
        }
        case (int) FilterType::bandPass:
        {
            const auto k = 1.0 / q;
            cascade.addStage (g, k, 0.0, k, 0.0);
            break;
        }
        default:
            // An unknown type leaves no stages, so the band passes unchanged.
            break;
    }

    // Stages the earlier design used and this one does not rest as in a new cascade.
    for (auto s = cascade.numStages; s < earlierStages; ++s)
        cascade.stages[(size_t) s] = SvfStage {};
}

std::complex<double> cascadeResponse (const FilterCascade& cascade, double frequencyHz, double sampleRate) noexcept
{
    std::complex<double> h { 1.0, 0.0 };
    if (cascade.numStages <= 0)
        return h;

    // w is the prewarped frequency; in the bilinear transform the digital response at f equals the
    // analog prototype's response at tan (pi f / fs).
    const auto w = std::tan (pi * std::min (highestResponseFrequencyRatio * sampleRate, frequencyHz) / sampleRate);

    for (int i = 0; i < cascade.numStages; ++i)
    {
        const auto& stage = cascade.stages[(size_t) i];
        // Normalised to the stage's own corner: lp is 1 / (1 - W * W + j k W) and bp is j W times
        // that. A one-pole stage has lp = 1 / (1 + j W) and hp = j W / (1 + j W).
        const auto W = w / stage.g;
        const std::complex<double> jw { 0.0, W };

        if (stage.onePole)
            h *= (stage.highPass ? jw : std::complex<double> { 1.0, 0.0 }) / (1.0 + jw);
        else
            h *= stage.m0 + (stage.m2 + jw * stage.m1) / std::complex<double> (1.0 - W * W, stage.k * W);
    }

    return h;
}
