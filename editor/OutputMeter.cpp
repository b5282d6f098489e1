/*
 * Drives and draws the output level meter. A 33 ms timer reads the processor's published peak,
 * lets the bar jump up at once and fall by a fixed factor per tick, holds the peak line for 45
 * ticks before it sinks, and repaints only when the drawn positions change. The tick and paint
 * both go through drawnLevels, so the repaint test compares exactly what paint shows.
 */
#include "OutputMeter.h"

#include "Palette.h"

#include <cmath>

namespace
{
constexpr float releaseFactor = 0.85f;   // about 1.41 dB per tick
constexpr float peakFallFactor = 0.92f;  // about 0.72 dB per tick
constexpr int peakHoldTickCount = 45;    // about 1.5 s
constexpr float gradientRedLevel = 1.4f; // about +2.9 dBFS
constexpr float lowestDb = -60.0f;
constexpr float highestDb = 6.0f;

// -60 dB at the bottom edge, +6 dB at the top edge.
float levelToY (float value, float height)
{
    // On a 200 px meter, 0.5 is about -6.02 dB and lands at 200 - 53.98 / 66 × 200 ≈ 36.4.
    float db = value <= 0.0f ? lowestDb : juce::jmax (lowestDb, 20.0f * std::log10 (value));
    db = juce::jlimit (lowestDb, highestDb, db);
    return height - (db - lowestDb) / (highestDb - lowestDb) * height;
}

float innerBottom (float height)
{
    // The bar's bottom, 3 px above the meter's bottom; meters under 6 px tall put it at 3.
    return 3.0f + juce::jmax (0.0f, height - 6.0f);
}
} // namespace

OutputMeter::OutputMeter (const std::atomic<float>* levelSourceToShow)
    : levelSource (levelSourceToShow)
{
    startTimer (33);
}

OutputMeter::~OutputMeter() = default;

void OutputMeter::timerCallback()
{
    // A block with an infinite sample has an infinite peak: it shows as the top of the meter,
    // since an infinite level or peak would never fall. NaN shows as silence.
    const float peak = levelSource->load (std::memory_order_relaxed);
    // Either infinity maps to the top of the scale, 10^(6/20) ≈ 2.0.
    const float value = std::isnan (peak) ? 0.0f : std::isinf (peak) ? std::pow (10.0f, highestDb / 20.0f)
                                                                     : peak;

    // Falls by 15 % a tick once the input drops: 1.0, 0.85, 0.72.
    level = value > level ? value : level * releaseFactor;

    // An equal or higher peak restarts the 45-tick hold.
    if (value >= peakLevel)
    {
        peakLevel = value;
        peakHoldTicks = peakHoldTickCount;
    }
    else if (--peakHoldTicks < 0)
    {
        peakLevel *= peakFallFactor;
    }

    const auto drawn = drawnLevels();
    // The empty optional before the first repaint makes the first tick repaint.
    if (drawn == repaintedLevels)
        return;
    repaintedLevels = drawn;
    repaint();
}

bool OutputMeter::DrawnLevels::operator== (const DrawnLevels& other) const noexcept
{
    return barTop == other.barTop && peakY == other.peakY && peakAboveFullScale == other.peakAboveFullScale;
}

OutputMeter::DrawnLevels OutputMeter::drawnLevels() const noexcept
{
    const auto height = (float) getHeight();
    // The bar top is held at the inner bottom, so a level below -60 dB gives a zero-height bar.
    return { juce::jmin (levelToY (level, height), innerBottom (height)), levelToY (peakLevel, height), peakLevel > 1.0f };
}

void OutputMeter::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const float bottom = innerBottom (height);
    const float innerWidth = juce::jmax (0.0f, width - 6.0f);
    const auto drawn = drawnLevels();

    g.setColour (palette::nearBlack);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);

    // Accent blue at the bar's bottom to red at level 1.4, with yellow 70 % of the way.
    juce::ColourGradient barGradient (palette::accentBlue, 0.0f, bottom, palette::red, 0.0f,
                                      levelToY (gradientRedLevel, height), false);
    barGradient.addColour (0.7, palette::yellow);
    g.setGradientFill (barGradient);
    g.fillRoundedRectangle (3.0f, drawn.barTop, innerWidth, juce::jmax (0.0f, bottom - drawn.barTop), 2.0f);

    g.setColour (drawn.peakAboveFullScale ? palette::red : palette::white);
    g.fillRect (3.0f, drawn.peakY - 1.0f, innerWidth, 2.0f);

    g.setColour (palette::outlineBlue);
    // The 0 dBFS line, one eleventh of the height from the top.
    g.fillRect (0.0f, levelToY (1.0f, height), width, 1.0f);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f), 4.0f,
                            1.0f);
}
