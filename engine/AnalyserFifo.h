#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Single-producer, single-consumer queue of mono analyser samples. The audio thread pushes,
// the display drains; neither side waits, and a full queue drops the newest samples.
struct AnalyserFifo
{
    static constexpr int size = 32768;

    juce::AbstractFifo fifo { size };
    std::array<float, size> buffer {};
};

// Queues the mono mix of a block: (left + right) * 0.5, or left alone when right is null.
void pushToAnalyserFifo (AnalyserFifo& queue, const float* left, const float* right, int numSamples) noexcept;

// Drains everything that is ready into the end of history, shifting older samples towards
// the front; history keeps its length and ends with the newest sample.
void pullAnalyserSamples (AnalyserFifo& queue, std::vector<float>& history);
