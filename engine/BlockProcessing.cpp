#include "WellenbildmeisterProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double outputGainRampSeconds = 0.02;
constexpr float peakDecay = 0.9f;

// Multiplies the samples by a constant gain and returns the larger of peak and their largest
// magnitude after it. Eight samples at a time in two registers of four: every product is the
// one a scalar loop makes, and since peak < m ? m : peak never takes a NaN and the magnitudes
// are never negative, the running maxima may be split and joined in any order and still give
// std::max (peak, std::abs (x)) taken sample by sample.
float applyGainAndPeak (float* samples, int numSamples, float gain, float peak) noexcept
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int Bits __attribute__ ((vector_size (16)));
    constexpr int width = 4;

    const auto scaledMagnitude = [gain] (float* p) {
        Floats v;
        std::memcpy (&v, p, sizeof (v));
        v *= gain;
        std::memcpy (p, &v, sizeof (v));
        return (Floats) ((Bits) v & 0x7fffffff);
    };

    Floats peaksA = Floats {} + peak, peaksB = peaksA;
    int i = 0;

    for (; i + 2 * width <= numSamples; i += 2 * width)
    {
        const auto a = scaledMagnitude (samples + i);
        const auto b = scaledMagnitude (samples + i + width);
        peaksA = peaksA < a ? a : peaksA;
        peaksB = peaksB < b ? b : peaksB;
    }

    for (; i < numSamples; ++i)
    {
        samples[i] *= gain;
        peak = std::max (peak, std::abs (samples[i]));
    }

    for (int k = 0; k < width; ++k)
        peak = std::max (peak, std::max (peaksA[k], peaksB[k]));

    return peak;
}
} // namespace

float WellenbildmeisterProcessor::readOutputGain() const noexcept
{
    return juce::Decibels::decibelsToGain (readOutputGainDb());
}

// A host can hand over a rate that is no rate at all (0, negative, NaN, infinite) or one so far
// from audio that the filter design or the output gain's ramp length breaks down. Rather than
// produce NaN or undefined behaviour, the processor then runs as at the fallback rate.
double WellenbildmeisterProcessor::usableSampleRate (double sampleRate) noexcept
{
    return sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate ? sampleRate : fallbackSampleRate;
}

void WellenbildmeisterProcessor::prepareToPlay (double requestedSampleRate, int)
{
    const auto sampleRate = usableSampleRate (requestedSampleRate);

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        band.sampleRate = sampleRate;
        band.filterState = {};
        band.detectorState = {};
        band.envelope = 0.0;
        band.dynamicGainDb = 0.0f;
        band.initialised = false;
        band.settled = false;
        band.target = getBandSnapshot (b);
    }

    outputGain.reset (sampleRate, outputGainRampSeconds);
    outputGain.setCurrentAndTargetValue (readOutputGain());
    outputPeak.store (0.0f, std::memory_order_relaxed);
}

bool WellenbildmeisterProcessor::setLaneWidth (LaneWidth width) noexcept
{
    if (! canRun (width))
        return false;

    laneWidth = width;
    return true;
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

    processBands (channels, numChannels, numSamples);

    outputGain.setTargetValue (readOutputGain());
    float blockPeak = 0.0f;
    int i = 0;

    for (; i < numSamples && outputGain.isSmoothing(); ++i)
    {
        const auto gain = outputGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            channels[ch][i] *= gain;
            blockPeak = std::max (blockPeak, std::abs (channels[ch][i]));
        }
    }

    // Once the ramp is over, every further step of the smoother gives its target.
    for (int ch = 0; ch < numChannels; ++ch)
        blockPeak = applyGainAndPeak (channels[ch] + i, numSamples - i, outputGain.getTargetValue(), blockPeak);

    // A peak that is not finite (an infinite sample) would never decay: it counts for its own block only.
    const auto lastPeak = outputPeak.load (std::memory_order_relaxed);
    const auto decayedPeak = std::isfinite (lastPeak) ? peakDecay * lastPeak : 0.0f;
    outputPeak.store (std::max (decayedPeak, blockPeak), std::memory_order_relaxed);

    if (mode == (int) AnalyserMode::post || mode == (int) AnalyserMode::both)
        pushToAnalyserFifo (postAnalyserFifo, channels[0], right, numSamples);
}

// The bands in series, each over the whole block in sub-blocks, run as a pipeline: the bands
// that are not idle take positions 0, 1, ... in band order, and in step s the band at position
// p works on sub-block s - p, on what position p - 1 made of that sub-block in step s - 1. So
// the bands of one step never wait for each other: first their detectors run side by side, then
// each band's gain computer, design and cross-fade, then their filters side by side. Once every
// band has settled (its settings no longer change while its target stands), the steps in which
// every position works on a full sub-block that is not its block's first or last have nothing
// to do between filter passes, and run several at a time in one pass.
void WellenbildmeisterProcessor::processBands (float* const* channels, int numChannels, int numSamples) noexcept
{
    std::array<BandState*, numBands> positions {};
    int numPositions = 0;

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bands[(size_t) b];
        const auto target = getBandSnapshot (b);
        const auto sameTarget = sameSnapshot (target, band.target);
        const auto wasSettled = band.settled;
        band.target = target;

        if (! startBandBlock (band))
            continue;

        // Settled at the end of the last block, with the same target, the band would repeat the
        // same control steps to the same result; its lanes hold its filter while it keeps its
        // position and the buffer its number of channels.
        band.settled = wasSettled && sameTarget && lastPositions[(size_t) numPositions] == &band && numChannels == lastNumChannels;
        positions[(size_t) numPositions++] = &band;
    }

    lastPositions = positions;
    lastNumChannels = numChannels;

    const auto numSubBlocks = (numSamples + subBlockSize - 1) / subBlockSize;
    const auto start = [] (int subBlock) { return subBlock * subBlockSize; };
    const auto length = [numSamples] (int subBlock) { return std::min (subBlockSize, numSamples - subBlock * subBlockSize); };
    int numSettled = 0;
    for (int p = 0; p < numPositions; ++p)
        numSettled += positions[(size_t) p]->settled ? 1 : 0;

    for (int step = 0; numPositions > 0 && step < numSubBlocks + numPositions - 1;)
    {
        // Every band settled and past its first sub-block: the steps up to the one before
        // position 0's last sub-block run in passes of several steps.
        const auto allPastFirst = step >= numPositions; // position p runs its first sub-block in step p
        const auto allRepeat = numSettled == numPositions && allPastFirst;
        const auto repeated = allRepeat ? std::min (PipelineRows::mostStepsPerPass, numSubBlocks - 1 - step) : 0;

        if (repeated > 0)
        {
            for (int s = step; s < step + repeated; ++s)
                pipeline.readInput (s, channels, numChannels, start (s), subBlockSize);

            pipeline.runRepeatedSteps (laneWidth, step, repeated, numPositions);

            for (int s = step; s < step + repeated; ++s)
                pipeline.writeOutput (s, numPositions, channels, numChannels, start (s - (numPositions - 1)), subBlockSize);

            step += repeated;
            continue;
        }

        const auto first = std::max (0, step - numSubBlocks + 1); // positions in flight: [first, end)
        const auto end = std::min (numPositions, step + 1);

        if (step < numSubBlocks)
            pipeline.readInput (step, channels, numChannels, start (step), length (step));

        pipeline.startStep();

        const auto slot = [&] (int p) {
            const auto subBlock = step - p;
            return PipelineSlot { p, length (subBlock), subBlock == 0, subBlock == numSubBlocks - 1 };
        };

        for (int p = first; p < end; ++p)
        {
            auto& band = *positions[(size_t) p];
            if (band.settled)
                continue;

            smoothBand (band);

            if (band.dynamic)
            {
                const auto& settings = detectorSettings (band);
                pipeline.setDetector (slot (p), band, settings, band.memos.detector.version(), numChannels);
            }
        }

        pipeline.runDetectors (laneWidth, step);

        for (int p = first; p < end; ++p)
        {
            auto& band = *positions[(size_t) p];
            if (band.settled)
            {
                pipeline.repeatFilter (slot (p), band);
                continue;
            }

            if (band.dynamic)
                pipeline.keepDetector (slot (p), band);

            const auto settings = finishSubBlock (band);
            numSettled += band.settled ? 1 : 0;
            pipeline.setFilter (slot (p), band, settings, numChannels);
        }

        pipeline.runFilters (laneWidth, step);

        const auto leaving = step - (numSubBlocks - 1); // the position that ran its last sub-block
        if (leaving >= first && leaving < end)
            pipeline.keepFilter (slot (leaving), *positions[(size_t) leaving]);

        const auto finished = step - (numPositions - 1); // the sub-block that left the last position
        if (finished >= 0)
            pipeline.writeOutput (step, numPositions, channels, numChannels, start (finished), length (finished));

        ++step;
    }

    for (int p = 0; p < numPositions; ++p)
        restartIfNotFinite (*positions[(size_t) p]);

    for (int b = 0; b < numBands; ++b)
        bandDynamicGainDb[(size_t) b].store (bands[(size_t) b].dynamicGainDb, std::memory_order_relaxed);
}
