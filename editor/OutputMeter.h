#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

// The vertical output level bar: instant rise, smooth fall, a peak line that holds for about
// 1.5 s and then sinks, and a mark at 0 dBFS. Polls the engine's output peak every 33 ms.
class OutputMeter : public juce::Component, public juce::Timer
{
public:
    // The level source is the processor's output peak, which outlives the meter.
    explicit OutputMeter (const std::atomic<float>* levelSourceToShow);
    ~OutputMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    float getLevel() const noexcept { return level; }
    float getPeakLevel() const noexcept { return peakLevel; }
    int getPeakHoldTicks() const noexcept { return peakHoldTicks; }

private:
    // Where paint puts the levels at the meter's current height. A tick repaints only when
    // these move, so a silent meter costs nothing.
    struct DrawnLevels
    {
        float barTop = 0.0f;
        float peakY = 0.0f;
        bool peakAboveFullScale = false;
        bool operator== (const DrawnLevels& other) const noexcept;
    };
    DrawnLevels drawnLevels() const noexcept;

    const std::atomic<float>* levelSource;
    float level = 0.0f;                         // linear, what the bar shows
    float peakLevel = 0.0f;                     // linear, what the peak line shows
    int peakHoldTicks = 0;                      // ticks left before the peak line starts to fall
    std::optional<DrawnLevels> repaintedLevels; // as of the last repaint a tick asked for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputMeter)
};
