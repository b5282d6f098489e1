#include "WellenbildmeisterProcessor.h"

#include "CascadeRunner.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr int subBlockSize = 16;
constexpr float smoothingFactor = 0.3f;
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
constexpr float gainComputerSlope = 0.75f;
constexpr double outputGainRampSeconds = 0.02;
constexpr float peakDecay = 0.9f;

bool hasGain (int type) noexcept
{
    return type == (int) FilterType::bell || type == (int) FilterType::lowShelf || type == (int) FilterType::highShelf;
}

float smoothLogarithmic (float current, float target) noexcept
{
    return std::exp (std::log (current) + smoothingFactor * (std::log (target) - std::log (current)));
}

double detectorFrequency (float freq, double sampleRate) noexcept
{
    return std::clamp ((double) freq, detectorLowestFrequency, detectorHighestFrequencyRatio * sampleRate);
}

// The side-chain filter: band-pass with unit gain around a bell, low-pass under a low
// shelf, high-pass over a high shelf. g is the warped detector frequency, tan (pi fd / fs).
SvfStage makeDetectorStage (const BandSnapshot& p, double g) noexcept
{
    if (p.type == (int) FilterType::bell)
    {
        const auto k = 1.0 / std::clamp ((double) p.q, detectorMinimumQ, detectorMaximumQ);
        return makeTwoPoleStage (g, k, 0.0, k, 0.0);
    }

    const auto k = shelfDetectorDamping;
    if (p.type == (int) FilterType::lowShelf)
        return makeTwoPoleStage (g, k, 0.0, 0.0, 1.0);

    return makeTwoPoleStage (g, k, 1.0, -k, -1.0);
}

double timeCoefficient (double milliseconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / (milliseconds * 0.001 * sampleRate));
}

// The side-chain detector of one sub-block: its stage, its envelope coefficients and where
// its input comes from.
struct DetectorJob
{
    SvfStage stage;
    double attack = 0.0;
    double release = 0.0;
    const float* left = nullptr;  // channel 0 from the sub-block's start
    const float* right = nullptr; // channel 1, or channel 0 again on a one-channel buffer
    int place = 0;
    bool stereoInputs = false;    // "Stereo" on two channels: two detector inputs
    int length = 0;               // 0: no detection in this sub-block
};

// One sub-block of filtering: the cascade, the placed channels and the cross-fade.
struct FilterJob
{
    const FilterCascade* cascade = nullptr;
    float* left = nullptr;
    float* right = nullptr;       // null on a one-channel buffer
    int place = 0;
    float oldMix = 0.0f;
    float newMix = 0.0f;
    int length = 0;               // 0: nothing filtered in this sub-block
};

// Runs two per-sample steps side by side, so that the detector of the next sub-block and
// the filter of this one, which do not depend on each other, overlap in the processor.
template <typename FilterStep, typename DetectorStep>
void runTogether (int filterLength, FilterStep&& filterStep, int detectorLength, DetectorStep&& detectorStep) noexcept
{
    const auto both = std::min (filterLength, detectorLength);
    for (int i = 0; i < both; ++i)
    {
        detectorStep (i);
        filterStep (i);
    }
    for (int i = both; i < detectorLength; ++i)
        detectorStep (i);
    for (int i = both; i < filterLength; ++i)
        filterStep (i);
}

// Calls then (step) with the per-sample detector step of a job of at least one sample; the
// step reads the band's input, runs the detector stage and follows the envelope. Flattened,
// like withFilterOfShape, so that the filter memory stays in registers over the sub-block
// instead of travelling through memory on every sample.
template <typename Then>
[[gnu::flatten]] void withDetector (const DetectorJob& job, BandState& band, double& envelope, Then&& then) noexcept
{
    const auto attack = job.attack;
    const auto release = job.release;
    const auto follow = [&envelope, attack, release] (double y)
    {
        envelope = y + (envelope - y) * (y > envelope ? attack : release);
    };

    const auto* left = job.left;
    const auto* right = job.right;
    auto* firstState = &band.detectorState[0];
    auto* secondState = &band.detectorState[1];

    if (job.stereoInputs)
    {
        CascadeRunner<1, false, StereoSample> detector (&job.stage, firstState, secondState);
        then ([&] (int i)
              {
                  const auto y = detector.process (StereoSample { (double) left[i], (double) right[i] });
                  follow (std::max (std::abs (y[0]), std::abs (y[1])));
              });
        return;
    }

    CascadeRunner<1, false, double> detector (&job.stage, firstState, firstState);
    const auto single = [&] (auto input) { then ([&] (int i) { follow (std::abs (detector.process ((double) input (i)))); }); };

    switch (job.place)
    {
        case (int) BandPlace::stereo:
        case (int) BandPlace::left:  single ([left] (int i) { return left[i]; }); break;
        case (int) BandPlace::right: single ([right] (int i) { return right[i]; }); break;
        case (int) BandPlace::mid:   single ([left, right] (int i) { return (left[i] + right[i]) * 0.5f; }); break;
        case (int) BandPlace::side:
        default:                     single ([left, right] (int i) { return (left[i] - right[i]) * 0.5f; }); break;
    }
}

// Calls then (step) with the per-sample filter step of the job for a cascade of NumStages
// stages. The step filters the placed channels and blends the result in with weights that
// move from oldMix to newMix, reaching newMix on the last sample.
template <int NumStages, bool OnePoleFirst, typename Then>
[[gnu::flatten]] void withFilterOfShape (const FilterJob& job, BandState& band, Then&& then) noexcept
{
    if (job.length == 0)
    {
        then ([] (int) {});
        return;
    }

    const auto* stages = job.cascade->stages.data();
    auto* slot0 = band.filterState[0].data();
    auto* slot1 = band.filterState[1].data();
    auto* left = job.left;
    auto* right = job.right;
    const auto oldMix = job.oldMix;
    const auto step = job.newMix - job.oldMix;
    const auto length = job.length;

    std::array<float, subBlockSize> weights;
    for (int i = 0; i < length; ++i)
        weights[(size_t) i] = oldMix + (float) (i + 1) * step / (float) length;

    const auto weight = [&weights] (int i) { return weights[(size_t) i]; };
    const auto blend = [] (float* sample, double x, double y, float w) { *sample = (float) (x + (y - x) * (double) w); };

    using Mono = CascadeRunner<NumStages, OnePoleFirst, double>;
    using Stereo = CascadeRunner<NumStages, OnePoleFirst, StereoSample>;

    if (right == nullptr)
    {
        // One channel: Stereo, Links and Mid filter it, Rechts and Side leave it alone.
        if (job.place == (int) BandPlace::right || job.place == (int) BandPlace::side)
        {
            then ([] (int) {});
            return;
        }

        Mono filter (stages, slot0, slot0);
        then ([&] (int i)
              {
                  const auto x = (double) left[i];
                  blend (left + i, x, filter.process (x), weight (i));
              });
        return;
    }

    switch (job.place)
    {
        case (int) BandPlace::stereo:
        {
            Stereo filter (stages, slot0, slot1);
            then ([&] (int i)
                  {
                      const auto xL = (double) left[i];
                      const auto xR = (double) right[i];
                      const auto y = filter.process (StereoSample { xL, xR });
                      const auto w = weight (i);
                      blend (left + i, xL, y[0], w);
                      blend (right + i, xR, y[1], w);
                  });
            break;
        }
        case (int) BandPlace::left:
        {
            Mono filter (stages, slot0, slot0);
            then ([&] (int i)
                  {
                      const auto xL = (double) left[i];
                      blend (left + i, xL, filter.process (xL), weight (i));
                  });
            break;
        }
        case (int) BandPlace::right:
        {
            Mono filter (stages, slot1, slot1);
            then ([&] (int i)
                  {
                      const auto xR = (double) right[i];
                      blend (right + i, xR, filter.process (xR), weight (i));
                  });
            break;
        }
        case (int) BandPlace::mid:
        {
            Mono filter (stages, slot0, slot0);
            then ([&] (int i)
                  {
                      const auto xL = (double) left[i];
                      const auto xR = (double) right[i];
                      const auto side = (xL - xR) * 0.5;
                      const auto mid = filter.process ((xL + xR) * 0.5);
                      const auto w = weight (i);
                      blend (left + i, xL, mid + side, w);
                      blend (right + i, xR, mid - side, w);
                  });
            break;
        }
        case (int) BandPlace::side:
        default:
        {
            Mono filter (stages, slot0, slot0);
            then ([&] (int i)
                  {
                      const auto xL = (double) left[i];
                      const auto xR = (double) right[i];
                      const auto mid = (xL + xR) * 0.5;
                      const auto side = filter.process ((xL - xR) * 0.5);
                      const auto w = weight (i);
                      blend (left + i, xL, mid + side, w);
                      blend (right + i, xR, mid - side, w);
                  });
            break;
        }
    }
}

// Picks the filter step for the cascade's shape: the designs give one or two stages with a
// one-pole section first (odd cut orders), or one to four two-pole stages.
template <typename Then>
void withFilter (const FilterJob& job, BandState& band, Then&& then) noexcept
{
    if (job.length == 0)
    {
        then ([] (int) {});
        return;
    }

    const auto& cascade = *job.cascade;
    const auto onePoleFirst = cascade.numStages > 0 && cascade.stages[0].onePole;

    switch (cascade.numStages)
    {
        case 1:
            if (onePoleFirst)
                withFilterOfShape<1, true> (job, band, then);
            else
                withFilterOfShape<1, false> (job, band, then);
            break;
        case 2:
            if (onePoleFirst)
                withFilterOfShape<2, true> (job, band, then);
            else
                withFilterOfShape<2, false> (job, band, then);
            break;
        case 3: withFilterOfShape<3, false> (job, band, then); break;
        case 4: withFilterOfShape<4, false> (job, band, then); break;
        default: withFilterOfShape<0, false> (job, band, then); break;
    }
}

// Runs the detector job of the next sub-block beside the filter job of this one.
void runJobs (BandState& band, const DetectorJob& detectorJob, const FilterJob& filterJob) noexcept
{
    if (detectorJob.length == 0)
    {
        withFilter (filterJob, band, [&] (auto&& filterStep) { runTogether (filterJob.length, filterStep, 0, [] (int) {}); });
        return;
    }

    // Only bells and shelves are dynamic, and they design to one two-pole stage; anything
    // else runs its detector and its filter one after the other.
    const auto* cascade = filterJob.cascade;
    if (filterJob.length > 0 && (cascade->numStages != 1 || cascade->stages[0].onePole))
    {
        runJobs (band, detectorJob, {});
        runJobs (band, {}, filterJob);
        return;
    }

    auto envelope = band.envelope;
    withDetector (detectorJob, band, envelope, [&] (auto&& detectorStep)
                  {
                      withFilterOfShape<1, false> (filterJob, band, [&] (auto&& filterStep)
                                                   { runTogether (filterJob.length, filterStep, detectorJob.length, detectorStep); });
                  });
    band.envelope = envelope;
}

// Moves the smoothed parameters one sub-block towards the target.
void smoothTowardsTarget (BandState& band) noexcept
{
    auto& t = band.target;
    auto& p = band.smoothed;
    auto& memos = band.memos;
    p.freq = memos.freqSmoothing.get ([&] { return smoothLogarithmic (p.freq, t.freq); }, p.freq, t.freq);
    p.gain = p.gain + smoothingFactor * (t.gain - p.gain);
    p.q = memos.qSmoothing.get ([&] { return smoothLogarithmic (p.q, t.q); }, p.q, t.q);
    p.type = t.type;
    p.slope = t.slope;
    p.range = t.range;
    p.thresh = t.thresh;
    p.attack = t.attack;
    p.release = t.release;

    if (p.place != t.place)
    {
        band.filterState = {};
        p.place = t.place;
    }
}

bool isDynamic (const BandSnapshot& p) noexcept
{
    return hasGain (p.type) && std::abs (p.range) >= dynamicsThresholdDb;
}

DetectorJob makeDetectorJob (BandState& band, float* const* channels, int numChannels, int start, int length) noexcept
{
    const auto& p = band.smoothed;
    const auto fs = band.sampleRate;
    auto& memos = band.memos;
    const auto fd = detectorFrequency (p.freq, fs);
    const auto attackMs = std::max ((double) p.attack, attackFloorMs);
    const auto releaseMs = std::max ((double) p.release, releaseFloorMs);

    DetectorJob job;
    job.stage = makeDetectorStage (p, memos.warp.get ([fd, fs] { return warpFrequency (fd, fs); }, fd, fs));
    job.attack = memos.attack.get ([attackMs, fs] { return timeCoefficient (attackMs, fs); }, attackMs, fs);
    job.release = memos.release.get ([releaseMs, fs] { return timeCoefficient (releaseMs, fs); }, releaseMs, fs);
    job.left = channels[0] + start;
    job.right = (numChannels > 1 ? channels[1] : channels[0]) + start;
    job.place = p.place;
    job.stereoInputs = p.place == (int) BandPlace::stereo && numChannels > 1;
    job.length = length;
    return job;
}

float envelopeLevelDb (double envelope) noexcept
{
    return (float) (20.0 * std::log10 (std::max (envelope, envelopeFloor)));
}
} // namespace

float WellenbildmeisterProcessor::readOutputGain() const noexcept
{
    return juce::Decibels::decibelsToGain (readOutputGainDb());
}

void WellenbildmeisterProcessor::prepareToPlay (double sampleRate, int)
{
    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        band.sampleRate = sampleRate;
        band.filterState = {};
        band.detectorState = {};
        band.envelope = 0.0;
        band.dynamicGainDb = 0.0f;
        band.initialised = false;
        band.target = getBandSnapshot (b);
    }

    outputGain.reset (sampleRate, outputGainRampSeconds);
    outputGain.setCurrentAndTargetValue (readOutputGain());
}

void WellenbildmeisterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto totalChannels = buffer.getNumChannels();
    const auto numChannels = std::min (totalChannels, 2);
    const auto numSamples = buffer.getNumSamples();

    for (auto ch = getTotalNumInputChannels(); ch < totalChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numChannels == 0 || numSamples == 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto mode = readAnalyserMode();
    auto* right = numChannels > 1 ? channels[1] : nullptr;

    if (mode == (int) AnalyserMode::pre || mode == (int) AnalyserMode::both)
        pushToAnalyserFifo (preAnalyserFifo, channels[0], right, numSamples);

    for (int b = 0; b < numBands; ++b)
        processBand (bands[(size_t) b], b, channels, numChannels, numSamples);

    outputGain.setTargetValue (readOutputGain());
    float blockPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = outputGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            channels[ch][i] *= gain;
            blockPeak = std::max (blockPeak, std::abs (channels[ch][i]));
        }
    }

    outputPeak.store (std::max (peakDecay * outputPeak.load (std::memory_order_relaxed), blockPeak), std::memory_order_relaxed);

    if (mode == (int) AnalyserMode::post || mode == (int) AnalyserMode::both)
        pushToAnalyserFifo (postAnalyserFifo, channels[0], right, numSamples);
}

void WellenbildmeisterProcessor::processBand (BandState& band, int bandIndex, float* const* channels,
                                              int numChannels, int numSamples) noexcept
{
    auto& t = band.target;
    auto& p = band.smoothed;
    t = getBandSnapshot (bandIndex);

    if (! band.initialised)
    {
        p = t;
        band.initialised = true;
    }

    if (! t.active && ! p.active)
    {
        band.filterState = {};
        band.detectorState = {};
        band.envelope = 0.0;
        band.dynamicGainDb = 0.0f;
    }
    else
    {
        // Each sub-block's detector runs together with the previous sub-block's filter: the
        // detector reads only the band's input, and the filter needs the detector's level of
        // its own sub-block, so the detector stays one sub-block ahead.
        const auto numSubBlocks = (numSamples + subBlockSize - 1) / subBlockSize;
        auto& memos = band.memos;
        const auto fs = band.sampleRate;

        smoothTowardsTarget (band);
        const auto dynamic = isDynamic (p); // type and range hold for the whole block
        float levelDb = 0.0f;

        if (dynamic)
        {
            runJobs (band, makeDetectorJob (band, channels, numChannels, 0, std::min (subBlockSize, numSamples)), {});
            levelDb = envelopeLevelDb (band.envelope);
        }

        for (int k = 0; k < numSubBlocks; ++k)
        {
            const auto start = k * subBlockSize;
            const auto length = std::min (subBlockSize, numSamples - start);

            if (dynamic)
            {
                const auto over = std::max (levelDb - p.thresh, 0.0f);
                const auto amount = std::min (gainComputerSlope * over, std::abs (p.range));
                band.dynamicGainDb = p.range < 0.0f ? -amount : amount;
            }
            else
            {
                band.dynamicGainDb = band.dynamicGainDb + smoothingFactor * (0.0f - band.dynamicGainDb);
            }

            const auto gainDb = hasGain (p.type) ? p.gain + band.dynamicGainDb : p.gain;
            const auto f = designFrequency (p.freq, fs);
            const auto g = memos.warp.get ([f, fs] { return warpFrequency (f, fs); }, f, fs);
            const auto& cascade = memos.cascade.get ([&] { return designBandFilterWarped (p, gainDb, g); },
                                                     p.type, p.slope, p.q, gainDb, g);

            const auto oldMix = band.mix;
            const auto newMix = t.active ? std::min (oldMix + crossFadeStep, 1.0f) : std::max (oldMix - crossFadeStep, 0.0f);
            band.mix = newMix;

            FilterJob filterJob;
            if (newMix <= 0.0f && oldMix <= 0.0f)
            {
                p.active = false;
            }
            else
            {
                p.active = true;
                filterJob = { &cascade, channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr,
                              p.place, oldMix, newMix, length };
            }

            DetectorJob detectorJob;
            const auto nextStart = start + subBlockSize;
            if (nextStart < numSamples)
            {
                smoothTowardsTarget (band);
                if (dynamic)
                    detectorJob = makeDetectorJob (band, channels, numChannels, nextStart, std::min (subBlockSize, numSamples - nextStart));
            }

            runJobs (band, detectorJob, filterJob);

            if (detectorJob.length > 0)
                levelDb = envelopeLevelDb (band.envelope);
        }
    }

    bandDynamicGainDb[(size_t) bandIndex].store (band.dynamicGainDb, std::memory_order_relaxed);
}
