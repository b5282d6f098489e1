/*
 * Tests OutputMeter's ballistics, painting and repaint gating. The fixture owns the atomic peak
 * the meter reads, and tick stores a value there and then calls timerCallback, so each call is
 * exactly one poll of the engine's peak. The tables of steps run in order on one meter, so each
 * row starts from the state the previous rows left.
 */
#include "OutputMeter.h"
#include "RepaintRecorder.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
struct MeterFixture
{
    // The 182 rows cover 11 steps of 6 dB with +6 dB at the top, so 0 dBFS lies at row 16.5 and
    // -20 dB at 16.5 + 55.2 = 71.7.
    MeterFixture() { meter.setSize (16, 182); }

    void tick (float peak)
    {
        outputPeak.store (peak);
        meter.timerCallback();
    }

    // Declared before the meter, so it exists when the meter is given its address.
    std::atomic<float> outputPeak { 0.0f };
    OutputMeter meter { &outputPeak };
};

} // namespace

TEST (OutputMeter, RisesAtOnceReleasesHoldsThePeakAndLetsItFall)
{
    const struct
    {
        const char* step;
        float peak; // the engine's output peak at this tick
        int ticks;  // how many ticks in a row
        float level, peakLevel;
        // The level jumps to a higher peak at once and is otherwise multiplied by 0.85 each tick,
        // even when the new peak lies between the two: 0.5 with a peak of 0.45 gives 0.425. The
        // hold starts at 45 on a peak at or above the held one and counts down every tick. After
        // it reaches 0 the peak falls by 0.92 per tick while the counter keeps going negative.
        int holdTicks;
    } steps[] = {
        { "silence", 0.0f, 3, 0.0f, 0.0f, 45 },
        { "burst: instant rise", 0.5f, 1, 0.5f, 0.5f, 45 },
        { "above 0.85 x level still releases", 0.45f, 1, 0.425f, 0.5f, 44 },
        { "and the next tick rises again", 0.45f, 1, 0.45f, 0.5f, 43 },
        { "falls by 0.85 per tick", 0.0f, 2, 0.45f * 0.85f * 0.85f, 0.5f, 41 },
        { "equal to the peak restarts the hold", 0.5f, 1, 0.5f, 0.5f, 45 },
        { "hold runs out", 0.0f, 45, 0.5f * std::pow (0.85f, 45.0f), 0.5f, 0 },
        { "peak starts to fall", 0.0f, 1, 0.5f * std::pow (0.85f, 46.0f), 0.5f * 0.92f, -1 },
        { "and keeps falling", 0.0f, 2, 0.5f * std::pow (0.85f, 48.0f), 0.5f * 0.92f * 0.92f * 0.92f, -3 },
        { "a new peak", 0.4f, 1, 0.4f, 0.4f, 45 },
    };

    MeterFixture f;
    for (const auto& s : steps)
    {
        for (int i = 0; i < s.ticks; ++i)
            f.tick (s.peak);
        EXPECT_NEAR (f.meter.getLevel(), s.level, 1.0e-6f) << s.step;
        EXPECT_NEAR (f.meter.getPeakLevel(), s.peakLevel, 1.0e-6f) << s.step;
        EXPECT_EQ (f.meter.getPeakHoldTicks(), s.holdTicks) << s.step;
    }
}

TEST (OutputMeter, AnInfinitePeakShowsAsTheTopAndFallsAgain)
{
    // The engine's peak is infinite for a block with an infinite sample in it; the meter must
    // not hold on to it for ever.
    MeterFixture f;
    f.tick (std::numeric_limits<float>::infinity());
    EXPECT_TRUE (f.meter.getPeakLevel() > 1.0f) << "the top of the meter, drawn red";

    // Two hundred ticks at 0.1 bring both the level and the peak back to 0.1, after the infinite
    // peak.
    for (int i = 0; i < 200; ++i)
        f.tick (0.1f);
    EXPECT_NEAR (f.meter.getLevel(), 0.1f, 1.0e-6f);
    EXPECT_NEAR (f.meter.getPeakLevel(), 0.1f, 1.0e-6f);

    // A NaN peak must leave both values finite.
    f.tick (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (f.meter.getLevel()) && std::isfinite (f.meter.getPeakLevel()));
}

TEST (OutputMeter, PollsEvery33Milliseconds)
{
    MeterFixture f;
    EXPECT_TRUE (f.meter.isTimerRunning());
    EXPECT_EQ (f.meter.getTimerInterval(), 33);
}

TEST (OutputMeter, DrawsThePeakLineRedOnlyAbove0dBFS)
{
    // The 0 dBFS line lies at 182 / 11 = 16.5; the peak line's 2 rows around it, the mark over its lower half.
    const struct
    {
        float peak;
        bool red;
    } cases[] = { { 1.0f, false }, { 1.0001f, true } };

    for (const auto& c : cases)
    {
        MeterFixture f;
        f.tick (c.peak);
        const auto image = render (f.meter);
        // Row 16 lies on the peak line at 0 dBFS. A green below 120 marks it red, which happens
        // only above 1.0, not at exactly 1.0.
        const auto line = image.getPixelAt (8, 16);
        EXPECT_EQ (line.getGreen() < 120, c.red) << c.peak << ": " << line.toDisplayString (true);
        EXPECT_GT (line.getRed(), 140) << c.peak;
    }
}

TEST (OutputMeter, FillsTheBarFromTheBottomUpToTheLevel)
{
    const struct
    {
        float peak;
        int filledUpTo;                                                   // a row inside the bar
        int emptyAt;                                                      // a row above it, -1 for none
    } cases[] = { { 0.0f, -1, 90 }, { 0.1f, 100, 60 }, { 4.0f, 1, -1 } }; // -20 dB lies at y 71.7

    for (const auto& c : cases)
    {
        MeterFixture f;
        f.tick (c.peak);
        const auto image = render (f.meter);
        if (c.peak > 1.0f)
            savePicture (image, "output-meter-full.png");
        const auto background = juce::Colour (0xff061430);
        if (c.filledUpTo >= 0)
        {
            EXPECT_NE (image.getPixelAt (8, c.filledUpTo).getARGB(), background.getARGB()) << c.peak;
        }
        if (c.emptyAt >= 0)
        {
            EXPECT_EQ (image.getPixelAt (8, c.emptyAt).getARGB(), background.getARGB()) << c.peak;
        }
    }
}

TEST (OutputMeter, RepaintsOnlyWhenTheBarOrThePeakLineMoves)
{
    const struct
    {
        const char* step;
        float peak;
        int ticks;
        int repaints;
    } steps[] = {
        { "silence", 0.0f, 10, 0 },
        { "a burst", 0.5f, 1, 1 },
        { "the bar falls, the peak holds", 0.0f, 10, 10 },
        { "both sink below the scale", 0.0f, 300, -1 },
        { "silence again", 0.0f, 10, 0 },
        { "a quiet signal moves the bar", 0.01f, 1, 1 },
    };

    MeterFixture f;
    editor_testing::Repaints repaints;
    editor_testing::RepaintRecorder::watch (f.meter, repaints);
    // One silent tick after watching starts the steps from a settled state.
    f.tick (0.0f);

    for (const auto& s : steps)
    {
        repaints.clear();
        for (int i = 0; i < s.ticks; ++i)
            f.tick (s.peak);
        // A count of -1 skips the check for the long fall, whose repaints are not pinned.
        if (s.repaints >= 0)
        {
            EXPECT_EQ (repaints.count, s.repaints) << s.step;
        }
    }
}
