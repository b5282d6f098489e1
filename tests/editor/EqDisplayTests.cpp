/*
 * Tests EqDisplay's mapping between plot pixels and frequency, gain and spectrum level, where it
 * places and hits handles, how it reports selection and writes band parameters inside gestures,
 * its text and colour helpers, its analyser buffers and timer, and its painted panel. Most tests
 * build a fresh DisplayFixture, so each starts at the editor's layout size with default
 * parameters, and they call timerCallback directly instead of waiting for the timer. Band
 * parameters are set through the test helpers useBand and setPlain, and the display reads them
 * back from the processor's state.
 */
#include "EqDisplay.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <limits>

using namespace testing_helpers;

namespace
{
// The display at the editor's layout size: a plot of 1026 x 370.
struct DisplayFixture
{
    // Sizing in the constructor gives every test the layout plot: 1068 - 42 = 1026 wide and 392 -
    // 22 = 370 high, starting at (1, 1).
    DisplayFixture() { display.setSize (1068, 392); }

    WellenbildmeisterProcessor processor;
    // Declared after the processor, so member order builds the processor first, before the display
    // takes a reference to it.
    EqDisplay display { processor };
};

// Counts the gestures a parameter goes through.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // begins and ends count separately, so an unbalanced gesture shows as two different counts.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0;
};
} // namespace

TEST (EqDisplay, MapsPlotCoordinatesToFrequencyGainAndLevel)
{
    DisplayFixture f;
    const auto& d = f.display;

    EXPECT_EQ (d.getPlotArea(), juce::Rectangle<float> (1.0f, 1.0f, 1026.0f, 370.0f));
    // The frequency axis is logarithmic from 10 Hz at x 1 to 30 kHz at x 1027. For 1000 Hz:
    // log(100) / log(3000) = 0.5752, times 1026 is 590.14, plus 1 is 591.14.
    EXPECT_NEAR (d.xToFrequency (1.0f), 10.0, 1.0e-9);
    EXPECT_NEAR (d.xToFrequency (1027.0f), 30000.0, 1.0e-6);
    EXPECT_NEAR (d.frequencyToX (1000.0), 591.14f, 0.01f);
    EXPECT_NEAR (d.xToFrequency (d.frequencyToX (2500.0)), 2500.0, 0.01);
    // Frequencies outside 10 Hz to 30 kHz map outside the plot instead of being pinned to its
    // edges.
    EXPECT_LT (d.frequencyToX (5.0), 1.0f); // no clamping
    EXPECT_GT (d.xToFrequency (1100.0f), 30000.0);

    // At the default scale of +-12 dB, 0 dB sits at the centre row 185 + 1 = 186, and 12 dB lies
    // 185 - 14 = 171 px higher, at 15. Gains are not clamped: 24 dB gives 186 - 342 = -156.
    const struct
    {
        float gain, y;
    } gains[] = { { 0.0f, 186.0f }, { 12.0f, 15.0f }, { -12.0f, 357.0f }, { 24.0f, -156.0f } };
    for (const auto& c : gains)
    {
        EXPECT_FLOAT_EQ (d.gainToY (c.gain), c.y) << c.gain;
        EXPECT_FLOAT_EQ (d.yToGain (c.y), c.gain) << c.y;
    }

    // The spectrum spans 96 dB over the plot's 370 rows, from +6 dB at the top (y 1) to -90 dB at
    // the bottom (y 371).
    EXPECT_FLOAT_EQ (d.spectrumDbToY (6.0f), 1.0f);
    EXPECT_FLOAT_EQ (d.spectrumDbToY (-90.0f), 371.0f);
}

TEST (EqDisplay, MapsFollowTheSizeAtOnce)
{
    DisplayFixture f;
    // The maps read the current size on each call: 542 x 222 gives a 500 x 200 plot, so 0 dB moves
    // to 100 + 1.
    f.display.setSize (542, 222); // plot 500 x 200
    EXPECT_EQ (f.display.getPlotArea(), juce::Rectangle<float> (1.0f, 1.0f, 500.0f, 200.0f));
    EXPECT_NEAR (f.display.xToFrequency (501.0f), 30000.0, 1.0e-6);
    EXPECT_FLOAT_EQ (f.display.gainToY (0.0f), 101.0f);

    // A size smaller than the margins gives a plot of zero width and height, not a negative one.
    f.display.setSize (30, 10);
    EXPECT_EQ (f.display.getPlotArea(), juce::Rectangle<float> (1.0f, 1.0f, 0.0f, 0.0f));
}

TEST (EqDisplay, ScaleTruncatesTheRawValue)
{
    const struct
    {
        float raw, scaleDb;
    } cases[] = { { 0.0f, 6.0f }, { 1.0f, 12.0f }, { 2.0f, 24.0f }, { 3.0f, 30.0f }, { 3.9f, 30.0f }, { 7.0f, 30.0f }, { 1.99f, 12.0f }, { -0.5f, 6.0f }, { -2.0f, 6.0f }, { 1.0e10f, 30.0f }, { -1.0e10f, 6.0f }, { std::numeric_limits<float>::quiet_NaN(), 12.0f }, { std::numeric_limits<float>::infinity(), 12.0f }, { -std::numeric_limits<float>::infinity(), 12.0f } };

    DisplayFixture f;
    for (const auto& c : cases)
    {
        // The raw atomic is written directly, which skips the parameter's range, so values outside
        // it reach getScaleDb.
        f.processor.apvts.getRawParameterValue ("scale")->store (c.raw);
        EXPECT_FLOAT_EQ (f.display.getScaleDb(), c.scaleDb) << c.raw;
    }
}

// A handle's y follows gainToY, clamped to 9 px inside the plot (rows 10 to 362): +30 dB at +-6
// would lie far above the plot. Cuts, notches and band-passes ignore their gain and sit on the 0
// dB row, 186.
TEST (EqDisplay, PlacesHandlesAtFrequencyAndGainWithinTheirLimits)
{
    const struct
    {
        const char* name;
        FilterType type;
        float gain;
        float scale; // DisplayScale index
        float y;
    } cases[] = {
        { "bell at +6 dB, +-12", FilterType::bell, 6.0f, 1.0f, 100.5f },
        { "bell at +30 dB, +-6", FilterType::bell, 30.0f, 0.0f, 10.0f },
        { "bell at -30 dB, +-6", FilterType::bell, -30.0f, 0.0f, 362.0f },
        { "low shelf at -12 dB", FilterType::lowShelf, -12.0f, 1.0f, 357.0f },
        { "low cut ignores its gain", FilterType::lowCut, 12.0f, 1.0f, 186.0f },
        { "notch ignores its gain", FilterType::notch, -20.0f, 0.0f, 186.0f },
        { "band-pass ignores its gain", FilterType::bandPass, 20.0f, 3.0f, 186.0f },
    };

    for (const auto& c : cases)
    {
        DisplayFixture f;
        setPlain (f.processor, "scale", c.scale);
        useBand (f.processor, 3, c.type, 1000.0f, c.gain);
        const auto handle = f.display.handlePosition (3);
        EXPECT_NEAR (handle.x, 591.14f, 0.01f) << c.name;
        EXPECT_FLOAT_EQ (handle.y, c.y) << c.name;
    }
}

// The radius is strict: 13.9 px hits and 14.0 px misses, except for the selected band, which is
// hit at 14.0 px. At one spot the higher band number wins unless the other band is selected, and a
// selected band that is not in use is passed over.
TEST (EqDisplay, HitsTheNearestUsedHandleWithinFourteenPixels)
{
    const struct
    {
        const char* name;
        std::vector<int> usedBands; // all at 1000 Hz, 0 dB
        int selected;
        float offset; // straight below the handle
        int hit;
    } cases[] = {
        { "13.9 px hits", { 2 }, -1, 13.9f, 2 },
        { "14.0 px misses", { 2 }, -1, 14.0f, -1 },
        { "14.0 px hits the selected band", { 2 }, 2, 14.0f, 2 },
        { "coincident: the higher band", { 1, 4 }, -1, 0.0f, 4 },
        { "coincident: the selected band", { 1, 4 }, 1, 5.0f, 1 },
        { "selected but not used", { 1 }, 6, 0.0f, 1 },
        { "nothing used", {}, -1, 0.0f, -1 },
    };

    for (const auto& c : cases)
    {
        DisplayFixture f;
        for (auto band : c.usedBands)
            useBand (f.processor, band, FilterType::bell, 1000.0f);
        f.display.setSelectedBand (c.selected);
        // With no band in use the probe goes to band 0's handle, which still must not be hit.
        auto point = f.display.handlePosition (c.usedBands.empty() ? 0 : c.usedBands.front());
        point.y += c.offset;
        EXPECT_EQ (f.display.bandAtPosition (point), c.hit) << c.name;
    }
}

TEST (EqDisplay, NearerHandleWinsAndSwitchedOffBandsAreHit)
{
    DisplayFixture f;
    useBand (f.processor, 0, FilterType::bell, 1000.0f);
    // A 1 dB gain at +-12 dB lies 1 / 12 * 171 = 14.25 px above band 0. So 2 px below band 0 is
    // 16.25 px from band 5 and hits band 0, while 10 px above is only 4.25 px from band 5 and hits
    // band 5.
    useBand (f.processor, 5, FilterType::bell, 1000.0f, 1.0f); // 14.25 px higher
    setPlain (f.processor, bandParamId (0, "on"), 0.0f);

    const auto low = f.display.handlePosition (0);
    EXPECT_EQ (f.display.bandAtPosition (low + juce::Point<float> (0.0f, 2.0f)), 0);
    EXPECT_EQ (f.display.bandAtPosition (low - juce::Point<float> (0.0f, 10.0f)), 5);
}

TEST (EqDisplay, ReportsOnlyChangesOfTheSelection)
{
    DisplayFixture f;
    std::vector<int> reported;
    f.display.onBandSelected = [&] (int band) { reported.push_back (band); };

    // Repeated values are dropped: five calls give only three reports.
    for (int band : { 3, 3, -1, -1, 5 })
        f.display.setSelectedBand (band);

    EXPECT_EQ (reported, (std::vector<int> { 3, -1, 5 }));
    EXPECT_EQ (f.display.selectedBand, 5);
}

TEST (EqDisplay, WritesBandParametersInsideGestures)
{
    DisplayFixture f;
    GestureCounter counter;
    auto* type = f.processor.apvts.getParameter (bandParamId (4, "type"));
    auto* freq = f.processor.apvts.getParameter (bandParamId (4, "freq"));
    type->addListener (&counter);
    freq->addListener (&counter);

    // Each gestured write wraps one begin and one end, so two real parameters give two of each. A
    // choice value of 2.6 snaps to 3, a frequency of 90000 is clamped to 30000, and an unknown id
    // changes nothing and starts no gesture.
    f.display.setBandParameterGesture (4, "type", 2.6f);     // a choice snaps to its nearest entry
    f.display.setBandParameterGesture (4, "freq", 90000.0f); // beyond the range: clamped
    f.display.beginBandGesture (4, "nothing");               // no such parameter: ignored
    f.display.setBandParameter (4, "nothing", 1.0f);
    f.display.endBandGesture (4, "nothing");

    EXPECT_FLOAT_EQ (f.display.getBandParameter (4, "type"), 3.0f);
    EXPECT_FLOAT_EQ (f.display.getBandParameter (4, "freq"), 30000.0f);
    EXPECT_EQ (counter.begins, 2);
    EXPECT_EQ (counter.ends, 2);
    type->removeListener (&counter);
    freq->removeListener (&counter);
}

TEST (EqDisplay, FormatsFrequencies)
{
    const struct
    {
        float frequency;
        const char* text;
    } cases[] = {
        { 60.0f, "60 Hz" },
        { 149.6f, "150 Hz" },
        { 999.4f, "999 Hz" },
        { 999.6f, "1.00 kHz" },
        { 1000.0f, "1.00 kHz" },
        { 2500.0f, "2.50 kHz" },
        { 9999.0f, "10.0 kHz" },
        { 10000.0f, "10.0 kHz" },
        { 12000.0f, "12.0 kHz" },
        { 30000.0f, "30.0 kHz" },
        { 10.0f, "10 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatFrequency (c.frequency), juce::String (c.text)) << c.frequency;
}

TEST (EqDisplay, BandColoursRepeatEveryEightBands)
{
    EXPECT_EQ (bandColour (0).getARGB(), 0xffffcf3fu);
    EXPECT_EQ (bandColour (7).getARGB(), 0xff9be36bu);
    EXPECT_EQ (bandColour (9).getARGB(), bandColour (1).getARGB());
    // filterTypeNames is indexed by the FilterType value.
    EXPECT_STREQ (filterTypeNames[(size_t) FilterType::highShelf], "High Shelf");
}

TEST (EqDisplay, StartsWithASymmetricHannWindowAndEmptySpectra)
{
    DisplayFixture f;
    const auto& window = f.display.hannWindow;
    // The FFT buffer holds twice the 4096-sample window.
    ASSERT_EQ (window.size(), 4096u);
    EXPECT_EQ (f.display.preHistory.size(), 4096u);
    EXPECT_EQ (f.display.fftBuffer.size(), 8192u);
    EXPECT_TRUE (f.display.preSpectrum.empty() && f.display.postSpectrum.empty());
    // The constructor starts the timer at 33 ms.
    EXPECT_TRUE (f.display.isTimerRunning());
    EXPECT_EQ (f.display.getTimerInterval(), 33);

    EXPECT_NEAR (window.front(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (window.back(), 0.0f, 1.0e-6f);
    for (size_t i = 0; i < window.size(); i += 97)
        EXPECT_NEAR (window[i], window[window.size() - 1 - i], 1.0e-5f) << i;
    EXPECT_NEAR (window[2047], window[2048], 1.0e-6f);
    EXPECT_GT (window[2047], 0.99999f);
    EXPECT_LT (window[2047], 1.0f);
    // The symmetric Hann window divides by N - 1 = 4095, so both ends are 0 and the two middle
    // samples are equal and just below 1.
    EXPECT_NEAR (window[1024], 0.5f - 0.5f * std::cos (6.2831855f * 1024.0f / 4095.0f), 1.0e-7f);
}

TEST (EqDisplay, TimerDrainsBothAnalyserQueues)
{
    DisplayFixture f;
    const std::vector<float> samples { 0.25f, -0.5f, 0.75f };
    pushToAnalyserFifo (f.processor.preAnalyserFifo, samples.data(), nullptr, 3);
    // The queues get different counts (3 and 2), so each history's last sample shows which queue
    // it drained: 0.75 from pre, -0.5 from post.
    pushToAnalyserFifo (f.processor.postAnalyserFifo, samples.data(), nullptr, 2);

    f.display.timerCallback();

    EXPECT_EQ (f.processor.preAnalyserFifo.fifo.getNumReady(), 0);
    EXPECT_EQ (f.processor.postAnalyserFifo.fifo.getNumReady(), 0);
    EXPECT_FLOAT_EQ (f.display.preHistory.back(), 0.75f);
    EXPECT_FLOAT_EQ (f.display.postHistory.back(), -0.5f);
}

TEST (EqDisplay, PaintsItsPanelAndFrame)
{
    DisplayFixture f;
    // Opaque: outside its rounded corners it shows what lies behind it.
    f.display.setBackdrop (juce::Colour (0xff10e020));
    EXPECT_TRUE (f.display.isOpaque());
    const auto image = render (f.display);
    savePicture (image, "eq-display-panel.png");

    // Under a clip shaped by a path, which the display's paint sets, the renderer covers the
    // last column of an image a hair short of whole (255 of 256), which takes up to 1 % off
    // its colours: a display drawn alone into an image of its own size shows that in its
    // right edge (in a window that edge lies inside the image).
    const auto expectColour = [&] (int x, int y, juce::uint32 argb, int levels, const char* what) {
        const auto pixel = image.getPixelAt (x, y);
        const juce::Colour expected (argb);
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), levels) << what << " " << x;
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), levels) << what << " " << x;
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), levels) << what << " " << x;
    };
    expectColour (0, 0, 0xff10e020, 0, "rounded corner");
    // The bottom-right corner and the right frame use 3 levels of tolerance because of the
    // renderer's right-edge coverage described above.
    expectColour (1067, 391, 0xff10e020, 3, "rounded corner");
    EXPECT_NE (image.getPixelAt (6, 6), juce::Colour (0xff10e020)) << "inside the panel";
    expectColour (0, 196, 0xff1d3b66, 1, "frame");
    expectColour (1067, 196, 0xff1d3b66, 3, "frame");
    const auto top = image.getPixelAt (534, 2);
    const auto bottom = image.getPixelAt (534, 389);
    // The panel's fill is a vertical gradient whose blue falls from about 0x3a at the top to about
    // 0x1e at the bottom.
    EXPECT_NEAR (top.getBlue(), 0x3a, 2);
    EXPECT_NEAR (bottom.getBlue(), 0x1e, 2);
}
