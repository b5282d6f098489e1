#include "EqDisplay.h"
#include "RepaintRecorder.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
// A display at the editor's layout size on a real processor that plays blocks as a host
// does; the display's repaints are recorded.
struct ChangesFixture
{
    explicit ChangesFixture (int bandsInUse)
    {
        for (int band = 0; band < bandsInUse; ++band)
            useBand (processor, band, band == 0 ? FilterType::lowCut : FilterType::bell, 40.0f * std::pow (2.0f, (float) band),
                     band % 2 == 0 ? 3.0f : -4.0f);
        prepareAsHost (processor, 48000.0, 512);
        display.setSize (1068, 392);
        RepaintRecorder::watch (display, repaints);
    }

    // Ticks of the display, each after 32 ms of audio (a sine of the given amplitude at
    // 1 kHz, white noise of that amplitude, or silence); returns the area they repainted.
    juce::Rectangle<int> tick (int ticks, float amplitude = 0.0f, bool noise = false)
    {
        repaints.clear();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int t = 0; t < ticks; ++t)
        {
            for (int block = 0; block < 3; ++block)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
                {
                    const auto value = noise ? amplitude * (2.0f * random.nextFloat() - 1.0f)
                                             : amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * sample / 48000.0);
                    buffer.setSample (0, i, value);
                    buffer.setSample (1, i, value);
                }
                processor.processBlock (buffer, midi);
            }
            display.timerCallback();
        }
        return repaints.area.getBounds();
    }

    Repaints repaints;
    WellenbildmeisterProcessor processor;
    EqDisplay display { processor };
    long sample = 0;
    juce::Random random { 7 };
};

// The display's whole picture as it stands.
juce::Image render (EqDisplay& display)
{
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
    juce::Graphics g (image);
    display.paintWithoutKeptLayers (g);
    return image;
}
} // namespace

TEST (EqDisplayChanges, RepaintsNothingWhileNothingChanges)
{
    const struct
    {
        const char* scene;
        int bandsInUse;
        AnalyserMode mode;
    } scenes[] = {
        { "no band, silence", 0, AnalyserMode::both },
        { "eight bands, silence", 8, AnalyserMode::both },
        { "eight bands, analyser off", 8, AnalyserMode::off },
    };

    for (const auto& s : scenes)
    {
        ChangesFixture f (s.bandsInUse);
        setPlain (f.processor, "analyzer", (float) s.mode);
        EXPECT_FALSE (f.tick (1).isEmpty()) << s.scene; // the first tick shows what is there
        f.tick (150, 0.25f);                            // then a tone that fades away
        f.tick (150);
        EXPECT_EQ (f.tick (30), juce::Rectangle<int>()) << s.scene;
        EXPECT_EQ (f.repaints.count, 0) << s.scene;
    }
}

TEST (EqDisplayChanges, RepaintsWhereThePictureChanged)
{
    ChangesFixture f (8);
    const auto plot = f.display.getPlotArea().getSmallestIntegerContainer();
    const auto toneX = juce::roundToInt (f.display.frequencyToX (1000.0));

    // Each change on a settled display, then one tick (or several of a rising tone).
    const struct
    {
        const char* change;
        std::function<void()> make;
        bool wholePlot; // or a narrow strip around the tone's column
    } changes[] = {
        { "a band's gain", [&] { setPlain (f.processor, bandParamId (3, "gain"), 6.0f); }, true },
        { "a band switched off", [&] { setPlain (f.processor, bandParamId (5, "on"), 0.0f); }, true },
        { "a band's threshold, shown in its info text", [&] { setPlain (f.processor, bandParamId (2, "thresh"), -30.0f); }, true },
        { "a dynamic gain published", [&] { f.processor.bandDynamicGainDb[4].store (-2.0f); }, true },
        { "the scale", [&] { setPlain (f.processor, "scale", 3.0f); }, true },
        { "a quiet tone rises in the spectra", [&] { f.tick (5, 0.0003f); }, false },
        { "the analyser switched off", [&] { setPlain (f.processor, "analyzer", (float) AnalyserMode::off); }, true },
    };

    f.tick (60);
    for (const auto& c : changes)
    {
        f.repaints.clear();
        c.make();
        if (c.wholePlot)
            f.display.timerCallback(); // no audio, which would publish the bands' own dynamic gains
        const auto area = f.repaints.area.getBounds();

        if (c.wholePlot)
        {
            EXPECT_TRUE (area.contains (plot)) << c.change << ": " << area.toString();
        }
        else
        {
            EXPECT_TRUE (area.getX() < toneX && toneX < area.getRight()) << c.change << ": " << area.toString();
            EXPECT_LT (area.getWidth(), plot.getWidth() / 4) << c.change << ": " << area.toString();
        }
        f.tick (300); // settles again
        EXPECT_EQ (f.tick (5), juce::Rectangle<int>()) << c.change;
    }
}

TEST (EqDisplayChanges, RepaintsOnlyWhereMovingSpectraChangedThePicture)
{
    ChangesFixture f (8);
    const auto plot = f.display.getPlotArea().getSmallestIntegerContainer();
    f.tick (60, 0.3f, true);

    // Noise that swells and fades moves both spectra across the whole width, up and down.
    for (const float amplitude : { 0.3f, 0.05f, 0.6f, 0.6f, 0.0f, 0.0f })
    {
        const auto before = render (f.display);
        f.tick (1, amplitude, true);
        const auto after = render (f.display);

        int differing = 0, outside = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                {
                    ++differing;
                    outside += f.repaints.area.containsPoint ({ x, y }) ? 0 : 1;
                }

        long repainted = 0;
        for (const auto& area : f.repaints.area)
            repainted += (long) area.getWidth() * area.getHeight();
        EXPECT_GT (differing, plot.getWidth()) << amplitude;
        EXPECT_EQ (outside, 0) << amplitude << ": " << f.repaints.area.getBounds().toString();
        EXPECT_LT (repainted, (long) plot.getWidth() * plot.getHeight() / 3) << amplitude;
    }
}
