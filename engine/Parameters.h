#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// The parameter table as hosts, the editor and the state see it. The order in which
// createParameterLayout adds the parameters is the host order and must never change.

enum class FilterType
{
    bell = 0,
    lowShelf,
    highShelf,
    lowCut,
    highCut,
    notch,
    bandPass
};

enum class BandPlace
{
    stereo = 0,
    left,
    right,
    mid,
    side
};

enum class AnalyserMode
{
    off = 0,
    pre,
    post,
    both
};

enum class DisplayScale
{
    six = 0,
    twelve,
    twentyFour,
    thirty
};

constexpr int numBands = 8;
constexpr int numFilterTypes = 7;
constexpr int numSlopes = 6;
constexpr int numPlaces = 5;

constexpr std::array<int, numSlopes> slopeDbPerOctave { 6, 12, 18, 24, 36, 48 };

// The texts of the filter types in FilterType order: the "type" parameter's choices, and
// what the editor shows for a band's type.
constexpr std::array<const char*, numFilterTypes> filterTypeNames { "Glocke", "Low Shelf", "High Shelf", "Low Cut",
                                                                    "High Cut", "Notch", "Bandpass" };

constexpr std::array<float, numBands> defaultBandFrequencies { 60.0f, 150.0f, 400.0f, 1000.0f,
                                                               2500.0f, 6000.0f, 12000.0f, 18000.0f };

// A slope as the "slope" parameter's choices and the editor show it: "24 dB/Okt".
juce::String slopeText (int slopeIndex);

// "b" + (bandIndex + 1) + "_" + field. Checks nothing: an index outside 0..7 names no parameter.
juce::String bandParamId (int bandIndex, const char* field);

juce::NormalisableRange<float> makeSkewedRange (float min, float max, float centre);

// A normalised value, near the framework's own for the plain value, with which the parameter
// runs at exactly that plain value; none when it cannot run at it. Loaded states and typed
// values set a parameter through it.
std::optional<float> normalisedRunningAt (const juce::RangedAudioParameter& parameter, float plain);

// A number with a fixed count of decimals; one that shows as zero shows no minus sign.
juce::String decimalText (double value, int decimals);

// The value texts. Each picks its form by the value as it will be shown, so a value that a
// normalised round trip left a hair below 1000 Hz still reads "1.00 kHz".
juce::String dbValueToText (float value, int maximumStringLength);
juce::String hzValueToText (float value, int maximumStringLength);
juce::String msValueToText (float value, int maximumStringLength);
juce::String qValueToText (float value, int maximumStringLength);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
