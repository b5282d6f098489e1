#include "OutputMeter.h"

#include <cmath>

namespace
{
const juce::Colour backgroundColour (0xff061430);
const juce::Colour barBottomColour (0xff2aa7ff);
const juce::Colour barMiddleColour (0xffffcf3f);
const juce::Colour redColour (0xffff4a3a);
const juce::Colour peakColour (0xffffffff);
const juce::Colour markColour (0xff2f5f9e);

constexpr float releaseFactor = 0.85f;   // about 1.41 dB per tick
constexpr float peakFallFactor = 0.92f;  // about 0.72 dB per tick
constexpr int peakHoldTickCount = 45;    // about 1.5 s
constexpr float gradientRedLevel = 1.4f; // about +2.9 dBFS
constexpr float lowestDb = -60.0f;
constexpr float highestDb = 6.0f;
} // namespace

OutputMeter::OutputMeter (const std::atomic<float>* levelSourceToShow) : levelSource (levelSourceToShow)
{
    startTimer (33);
}

OutputMeter::~OutputMeter() = default;

void OutputMeter::timerCallback()
{
    const float value = levelSource->load (std::memory_order_relaxed);

    level = value > level ? value : level * releaseFactor;

    if (value >= peakLevel)
    {
        peakLevel = value;
        peakHoldTicks = peakHoldTickCount;
    }
    else if (--peakHoldTicks < 0)
    {
        peakLevel *= peakFallFactor;
    }

    repaint();
}

void OutputMeter::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // -60 dB at the bottom edge, +6 dB at the top edge.
    const auto levelToY = [height] (float value) {
        float db = value <= 0.0f ? lowestDb : juce::jmax (lowestDb, 20.0f * std::log10 (value));
        db = juce::jlimit (lowestDb, highestDb, db);
        return height - (db - lowestDb) / (highestDb - lowestDb) * height;
    };

    const float innerBottom = 3.0f + juce::jmax (0.0f, height - 6.0f);
    const float innerWidth = juce::jmax (0.0f, width - 6.0f);

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);

    juce::ColourGradient barGradient (barBottomColour, 0.0f, innerBottom, redColour, 0.0f,
                                      levelToY (gradientRedLevel), false);
    barGradient.addColour (0.7, barMiddleColour);
    g.setGradientFill (barGradient);
    const float barTop = juce::jmin (levelToY (level), innerBottom);
    g.fillRoundedRectangle (3.0f, barTop, innerWidth, juce::jmax (0.0f, innerBottom - barTop), 2.0f);

    g.setColour (peakLevel > 1.0f ? redColour : peakColour);
    g.fillRect (3.0f, levelToY (peakLevel) - 1.0f, innerWidth, 2.0f);

    g.setColour (markColour);
    g.fillRect (0.0f, levelToY (1.0f), width, 1.0f);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f), 4.0f,
                            1.0f);
}
