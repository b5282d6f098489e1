#pragma once

// The processing case that the Linux engine and the Windows VST3 module both run: the
// reference program writes the input and the Linux engine's outputs, the Windows host reads
// them and runs the same input through the module.

#include <cstdint>

namespace reference_case
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int numBlocks = 94; // about one second
constexpr int numSamples = numBlocks * blockSize;

struct ParameterSetting
{
    const char* id;    // the engine's parameter ID
    const char* title; // the name a host sees
    float normalised;  // exactly representable, so a host's double carries the same float
};

// A dynamic bell (+6 dB at 1 kHz, range -12 dB) and a low cut.
constexpr ParameterSetting settings[] {
    { "b1_used", "Band 1 vorhanden", 1.0f },
    { "b1_freq", "Band 1 Frequenz", 0.5f },
    { "b1_gain", "Band 1 Gain", 0.6f },
    { "b1_range", "Band 1 Dynamik", 0.3f },
    { "b2_used", "Band 2 vorhanden", 1.0f },
    { "b2_type", "Band 2 Typ", 0.5f },
    { "b2_freq", "Band 2 Frequenz", 0.25f },
};

// The file the reference program writes: this header, then the input, the output of an
// instance whose parameters were set after prepareToPlay, and the output of an instance that
// restored the first one's state before prepareToPlay; each planar, float, little-endian.
struct FileHeader
{
    char magic[8] { 'W', 'B', 'M', 'R', 'E', 'F', '1', 0 };
    std::int32_t numChannels = reference_case::numChannels;
    std::int32_t numSamples = reference_case::numSamples;
};

constexpr int numSignals = 3;
} // namespace reference_case
