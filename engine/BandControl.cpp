/*
 * Advances one EQ band per sub-block. startBandBlock opens a block and says whether the band needs
 * processing, and moveSmoothedParameters glides the smoothed snapshot towards the target.
 * updateDetectorSettings and finishSubBlock then give the side-chain and main-filter settings
 * through memos keyed on their inputs, and restartIfNotFinite clears the state after a value that
 * is not finite. The flags steady, steadyDetector, steadyDesign and settled carry within a block
 * what did not change.
 */
#include "BandControl.h"

#include "Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Each step covers 30 % of the remaining distance, so after ten steps about 2.8 % remains
// (0.7^10).
constexpr float smoothingFactor = 0.3f;
// Activation fades over four sub-blocks: 0, 0.25, 0.5, 0.75, 1.
constexpr float crossFadeStep = 0.25f;
constexpr float dynamicsThresholdDb = 0.01f;
constexpr double detectorLowestFrequency = 10.0;
constexpr double detectorHighestFrequencyRatio = 0.49;
constexpr double detectorMinimumQ = 0.1;
constexpr double detectorMaximumQ = 40.0;
constexpr double shelfDetectorDamping = 1.41421356;
constexpr double attackFloorMs = 0.1;
constexpr double releaseFloorMs = 1.0;
constexpr double envelopeFloor = 1e-7;
// Three quarters of each dB over the threshold: 8 dB over gives 6 dB, before the cap at |range|.
constexpr float gainComputerSlope = 0.75f;

bool hasGain (int type) noexcept
{
    return type == (int) FilterType::bell || type == (int) FilterType::lowShelf || type == (int) FilterType::highShelf;
}

// Glides in the log domain, so frequency moves by equal ratios. From 100 towards 1000 Hz, one step
// gives about 199.5 Hz. Both values must be positive.
float smoothLogarithmic (float current, float target) noexcept
{
    return std::exp (std::log (current) + smoothingFactor * (std::log (target) - std::log (current)));
}

double detectorFrequency (float freq, double sampleRate) noexcept
{
    // Keeps the side-chain between 10 Hz and 0.49 of the sample rate, which is 23520 Hz at 48 kHz.
    return std::clamp ((double) freq, detectorLowestFrequency, detectorHighestFrequencyRatio * sampleRate);
}

// The side-chain filter: band-pass with unit gain around a bell, low-pass under a low
// shelf, high-pass over a high shelf. g is the warped detector frequency, tan (pi fd / fs).
SvfStage makeDetectorStage (const BandSnapshot& p, double g) noexcept
{
    if (p.type == (int) FilterType::bell)
    {
        // k is 1/Q with Q clamped to 0.1..40, so k runs from 0.025 to 10.
        const auto k = 1.0 / std::clamp ((double) p.q, detectorMinimumQ, detectorMaximumQ);
        return makeTwoPoleStage (g, k, 0.0, k, 0.0);
    }

    // Shelves use a fixed damping of about the square root of 2, whatever their Q.
    const auto k = shelfDetectorDamping;
    if (p.type == (int) FilterType::lowShelf)
        return makeTwoPoleStage (g, k, 0.0, 0.0, 1.0);

    return makeTwoPoleStage (g, k, 1.0, -k, -1.0);
}

double timeCoefficient (double milliseconds, double sampleRate) noexcept
{
    // A one-pole coefficient that covers 1 - 1/e of a step in the given time; 10 ms at 48 kHz
    // gives exp (-1/480), about 0.9979.
    return std::exp (-1.0 / (milliseconds * 0.001 * sampleRate));
}

float envelopeLevelDb (double envelope) noexcept
{
    // The floor keeps log10 finite for a silent envelope, so the level is never below -140 dB.
    return (float) (20.0 * std::log10 (std::max (envelope, envelopeFloor)));
}

} // namespace

// The first block copies the target, so nothing glides from defaults. Every per-block flag is
// reset to false, so each step must prove steadiness again.
bool startBandBlock (BandState& band) noexcept
{
    auto& t = band.target;
    auto& p = band.smoothed;

    if (! band.initialised)
    {
        p = t;
        band.initialised = true;
    }

    band.dynamic = isDynamic (t);
    band.steady = false;
    band.steadyDetector = false;
    band.steadyDesign = false;
    band.settled = false;

    // The band is processed while either the target or the still-fading smoothed state is active.
    // Only when both are off are its states cleared and false returned.
    if (t.active || p.active)
        return true;

    band.filterState = {};
    band.detectorState = {};
    band.envelope = 0.0;
    band.dynamicGainDb = 0.0f;
    return false;
}

void moveSmoothedParameters (BandState& band) noexcept
{
    auto& t = band.target;
    auto& p = band.smoothed;
    auto& memos = band.memos;
    // steady is true only when this step left the snapshot unchanged, and later steps use it to
    // reuse designs.
    const auto before = p;
    p.freq = memos.freqSmoothing.get ([&] { return smoothLogarithmic (p.freq, t.freq); }, p.freq, t.freq);
    // Gain glides linearly in dB, unlike frequency and Q.
    p.gain = p.gain + smoothingFactor * (t.gain - p.gain);
    p.q = memos.qSmoothing.get ([&] { return smoothLogarithmic (p.q, t.q); }, p.q, t.q);
    p.type = t.type;
    p.slope = t.slope;
    p.range = t.range;
    p.thresh = t.thresh;
    p.attack = t.attack;
    p.release = t.release;

    // The placement switches at once rather than gliding, and the filter state restarts from zero.
    if (p.place != t.place)
    {
        band.filterState = {};
        p.place = t.place;
    }

    band.steady = sameSnapshot (before, p);
}

bool isDynamic (const BandSnapshot& p) noexcept
{
    return hasGain (p.type) && std::abs (p.range) >= dynamicsThresholdDb;
}

const DetectorSettings& updateDetectorSettings (BandState& band) noexcept
{
    band.steadyDetector = band.steady;
    const auto& p = band.smoothed;
    const auto fs = band.sampleRate;
    const auto fd = detectorFrequency (p.freq, fs);
    // Attack is floored at 0.1 ms and release at 1 ms before the memo compares them, so any value
    // below a floor shares the floor's coefficient.
    const auto attackMs = std::max ((double) p.attack, attackFloorMs);
    const auto releaseMs = std::max ((double) p.release, releaseFloorMs);

    return band.memos.detector.get ([&] {
        DetectorSettings settings;
        settings.stage = makeDetectorStage (p, warpFrequency (fd, fs));
        settings.attack = timeCoefficient (attackMs, fs);
        settings.release = timeCoefficient (releaseMs, fs);
        return settings;
    },
                                    p.type, p.q, fd, fs, attackMs, releaseMs);
}

namespace
{
// The band's filter design for the sub-block's gain. Once the parameters are steady, only the
// gain can differ from the inputs of the last design.
const FilterCascade& bandDesign (BandState& band, float gainDb) noexcept
{
    auto& memos = band.memos;
    // Shortcut taken once a steady step has made the design: only the gain is compared, and
    // exactly, with the gain the memo stored last.
    if (band.steadyDesign && std::get<BandState::Memos::cascadeGain> (memos.cascade.inputs()) == gainDb)
        return memos.cascade.value();

    const auto& p = band.smoothed;
    const auto fs = band.sampleRate;
    const auto f = designFrequency (p.freq, fs);
    const auto g = memos.warp.get ([f, fs] { return warpFrequency (f, fs); }, f, fs);
    // steadyDesign follows steady before the design is made, so the next call in the same block
    // can take the gain-only shortcut.
    band.steadyDesign = band.steady;
    return memos.cascade.get ([&] (FilterCascade& cascade) { designBandFilterWarped (cascade, p, gainDb, g); }, p.type, p.slope,
                              p.q, gainDb, g);
}
} // namespace

FilterSettings finishSubBlock (BandState& band) noexcept
{
    auto& p = band.smoothed;
    const auto dynamicGainBefore = band.dynamicGainDb;
    const auto mixBefore = band.mix;
    const auto audibleBefore = p.active;

    if (band.dynamic)
    {
        // The envelope's dB above threshold, times 0.75, capped at |range| and signed like range.
        // An envelope at -10 dB, threshold -20 and range -6 give -min (7.5, 6) = -6 dB.
        const auto over = std::max (envelopeLevelDb (band.envelope) - p.thresh, 0.0f);
        const auto amount = std::min (gainComputerSlope * over, std::abs (p.range));
        band.dynamicGainDb = p.range < 0.0f ? -amount : amount;
    }
    else
    {
        // A band that is no longer dynamic lets its dynamic gain decay by 30 % per step instead of
        // dropping it at once.
        band.dynamicGainDb = band.dynamicGainDb + smoothingFactor * (0.0f - band.dynamicGainDb);
    }

    FilterSettings settings;
    // Only types with a gain take the dynamic gain; other types are designed with their plain
    // gain.
    settings.cascade = &bandDesign (band, hasGain (p.type) ? p.gain + band.dynamicGainDb : p.gain);
    settings.design = band.memos.cascade.version();
    settings.oldMix = band.mix;
    // The mix moves one crossFadeStep towards 1 or 0. audible stays true on the step that reaches
    // 0, such as old 0.25 and new 0, so the last fade-out step is still rendered.
    settings.newMix = band.target.active ? std::min (band.mix + crossFadeStep, 1.0f) : std::max (band.mix - crossFadeStep, 0.0f);
    band.mix = settings.newMix;
    settings.audible = settings.newMix > 0.0f || settings.oldMix > 0.0f;
    p.active = settings.audible;
    // Settled means the band is not dynamic and this step changed nothing: parameters, dynamic
    // gain and mix bit for bit, and audibility.
    band.settled = ! band.dynamic && band.steady && sameBits (band.dynamicGainDb, dynamicGainBefore) && sameBits (band.mix, mixBefore)
                   && p.active == audibleBefore;
    return settings;
}

void restartIfNotFinite (BandState& band) noexcept
{
    // x - x is zero for every finite x and NaN for the others, so the differences' bits OR
    // together to zero (the sign aside) only when every value is finite: independent steps,
    // not a chain of additions that would each wait for the last.
    const auto differenceBits = [] (double x) noexcept {
        const auto difference = x - x;
        std::uint64_t bits;
        std::memcpy (&bits, &difference, sizeof (bits));
        return bits;
    };

    auto bits = differenceBits (band.envelope) | differenceBits ((double) band.dynamicGainDb);
    for (const auto& slot : band.filterState)
        for (const auto& stage : slot)
            bits |= differenceBits (stage.s1) | differenceBits (stage.s2);
    for (const auto& input : band.detectorState)
        bits |= differenceBits (input.s1) | differenceBits (input.s2);

    constexpr auto signBit = std::uint64_t { 1 } << 63;
    if ((bits & ~signBit) == 0)
        return;

    // Filter, detector, envelope and dynamic gain all restart from zero, so the next sub-block
    // begins from silence.
    band.filterState = {};
    band.detectorState = {};
    band.envelope = 0.0;
    band.dynamicGainDb = 0.0f;
    band.settled = false; // its lanes' design may have taken the dynamic gain that was not finite
}
