// The picture itself pinned: each element of the editor's frame and of the EQ display checked
// on a few pixels or a small region against values written out here (colours, texts, places),
// never against the product's own tables, so that a wrong colour, a missing text or a layer
// drawn in the wrong order fails a test.
//
// Tolerances: these checks compare the product's picture with what they draw themselves or
// with literal colours. Text regions allow 24 levels per channel and a tenth of the text's
// ink to differ, solid colours 2 to 4 levels: far above what the display's kept pictures may
// differ from direct drawing (at most 3 levels anywhere, up to 8 levels on anti-aliased edges
// on at most 0.5 % of the plot's pixels; EqDisplayLayersTests holds that rule), so these
// pins hold for either way of drawing, and far below what a missing or wrong element changes.

#include "EditorFixture.h"
#include "EqDisplay.h"
#include "VorlaLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
// The EQ display at the editor's layout size: plot (1, 1, 1026, 370), scale +-12 dB.
constexpr float plotWidth = 1026.0f, plotHeight = 370.0f, plotBottom = 371.0f, plotRight = 1027.0f;

float xOfFrequency (double frequency)
{
    return (float) (std::log (frequency / 10.0) / std::log (3000.0)) * plotWidth + 1.0f;
}

float yOfGain (float gainDb, float scaleDb = 12.0f)
{
    const float c = plotHeight * 0.5f;
    return (c + 1.0f) - (gainDb / scaleDb) * (c - 14.0f);
}

float yOfLevel (float levelDb)
{
    return (6.0f - levelDb) / 96.0f * plotHeight + 1.0f;
}

const juce::uint32 expectedBandColours[] { 0xffffcf3f, 0xffff7a2a, 0xffff6b8a, 0xffe08ad8,
                                           0xff7f8cff, 0xff2aa7ff, 0xff3fd0c0, 0xff9be36b };

int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

::testing::AssertionResult pixelIs (const juce::Image& image, float x, float y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
    if (channelDifference (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << actual.toDisplayString (false)
                                         << ", expected " << expected.toDisplayString (false) << " within " << tolerance;
}

// The picture with an area replaced by what lies under a text there: each column takes the
// colour of the pixel just above the area (the backgrounds under the texts change slowly
// from row to row, not across them).
juce::Image withAreaFromRowAbove (const juce::Image& image, juce::Rectangle<int> area)
{
    auto ground = image.createCopy();
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        const auto above = image.getPixelAt (x, area.getY() - 1);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            ground.setPixelAt (x, y, above);
    }
    return ground;
}

// Whether a text is drawn in an area as it should be: the picture is compared there with its
// background on which the check draws the expected text itself (font, colour, place). A
// pixel that differs by more than 24 levels counts as wrong; a tenth of the text's ink may.
::testing::AssertionResult showsText (const juce::Image& picture, const juce::Image& background, juce::Rectangle<int> area,
                                      const std::function<void (juce::Graphics&)>& drawText)
{
    auto expected = background.createCopy();
    {
        juce::Graphics g (expected);
        g.reduceClipRegion (area);
        drawText (g);
    }
    int ink = 0, wrong = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto e = expected.getPixelAt (x, y);
            ink += channelDifference (e, background.getPixelAt (x, y)) > 24 ? 1 : 0;
            wrong += channelDifference (e, picture.getPixelAt (x, y)) > 24 ? 1 : 0;
        }
    if (ink < 8)
        return ::testing::AssertionFailure() << "the expected text leaves no ink in " << area.toString();
    if (wrong * 10 > ink)
        return ::testing::AssertionFailure() << wrong << " pixels of " << area.toString() << " differ from the expected text ("
                                             << ink << " pixels of ink)";
    return ::testing::AssertionSuccess();
}

void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour, juce::Rectangle<float> box,
                 juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, box, justification, true);
}

// The display alone, as the editor lays it out, with the analyser off unless a test shows
// the spectra.
struct DisplayFixture
{
    DisplayFixture()
    {
        prepareAsHost (processor, 48000.0, 512);
        setPlain (processor, "analyzer", 0.0f);
        display.setSize (1068, 392);
    }

    // Loud noise through both analyser queues for a second of ticks, so both spectra stand
    // high in the plot and have settled.
    void playLoudNoise()
    {
        juce::Random random (3);
        std::vector<float> noise (1600);
        for (int tick = 0; tick < 30; ++tick)
        {
            for (auto& sample : noise)
                sample = 8.0f * (random.nextFloat() - 0.5f);
            pushToAnalyserFifo (processor.preAnalyserFifo, noise.data(), nullptr, (int) noise.size());
            pushToAnalyserFifo (processor.postAnalyserFifo, noise.data(), nullptr, (int) noise.size());
            display.timerCallback();
        }
    }

    WellenbildmeisterProcessor processor;
    EqDisplay display { processor };
};
} // namespace

TEST (Picture, FrameTitleSubtitleAndHeadings)
{
    EditorFixture f;
    const auto image = render (f.openEditor());
    ASSERT_EQ (image.getWidth(), 1100);

    // Title: measured in its font, centred in its block, between two rules.
    const juce::String title ("DIVORAROREZ ODURODAVODIVUVUVA");
    const auto titleFont = makeFont (13.5f, juce::Font::bold).withExtraKerningFactor (0.3f);
    juce::GlyphArrangement line;
    line.addLineOfText (titleFont, title, 0.0f, 0.0f);
    const float t = line.getBoundingBox (0, -1, true).getWidth();
    const float blockWidth = std::max (t + 64.0f, 208.0f);
    const float titleX = 122.0f + (blockWidth - t) * 0.5f;
    const auto titleArea = juce::Rectangle<float> (titleX - 2.0f, 58.0f, t + 4.0f, 18.0f).getSmallestIntegerContainer();
    EXPECT_TRUE (showsText (image, withAreaFromRowAbove (image, titleArea), titleArea, [&] (juce::Graphics& g) {
        g.setFont (titleFont);
        g.setColour (juce::Colour (0xff8fd0ff));
        g.drawSingleLineText (title, juce::roundToInt (titleX), 73);
    })) << "title";
    EXPECT_TRUE (pixelIs (image, 123.0f, 68.0f, juce::Colour (0xff2f7fc4), 4)) << "left rule";
    EXPECT_TRUE (pixelIs (image, titleX - 12.0f, 68.0f, juce::Colour (0xff2f7fc4), 4)) << "left rule";
    EXPECT_TRUE (pixelIs (image, titleX + t + 12.0f, 68.0f, juce::Colour (0xff2f7fc4), 4)) << "right rule";
    EXPECT_TRUE (pixelIs (image, 122.0f + blockWidth - 2.0f, 68.0f, juce::Colour (0xff2f7fc4), 4)) << "right rule";
    EXPECT_FALSE (pixelIs (image, titleX + t + 4.0f, 68.0f, juce::Colour (0xff2f7fc4), 40)) << "gap after the title";
    EXPECT_FALSE (pixelIs (image, 122.0f + blockWidth + 2.0f, 68.0f, juce::Colour (0xff2f7fc4), 40)) << "rule's end";

    // Subtitle.
    const juce::Rectangle<int> subtitleArea (122, 78, 380, 18);
    EXPECT_TRUE (showsText (image, withAreaFromRowAbove (image, subtitleArea), subtitleArea, [] (juce::Graphics& g) {
        drawTextIn (g, juce::String::fromUTF8 ("Ravorerived Equalizer \xe2\x80\x93 acht B\xc3\xa4nder, statisch oder dynamisch"),
                    makeFont (12.0f, juce::Font::italic), juce::Colour (0xffa9bbd6), { 122.0f, 78.0f, 380.0f, 18.0f },
                    juce::Justification::centredLeft);
    })) << "subtitle";

    // Section headings over the three panels.
    const struct
    {
        const char* text;
        float x, width;
    } headings[] = { { "BAND", 30.0f, 200.0f }, { "FILTER", 334.0f, 200.0f }, { "DYNAMIK", 606.0f, 200.0f }, { "AUSGANG", 982.0f, 100.0f } };
    for (const auto& heading : headings)
    {
        const juce::Rectangle<float> box (heading.x, 522.0f, heading.width, 16.0f);
        const auto area = box.toNearestInt();
        EXPECT_TRUE (showsText (image, withAreaFromRowAbove (image, area), area, [&] (juce::Graphics& g) {
            drawTextIn (g, heading.text, makeFont (11.5f, juce::Font::bold).withExtraKerningFactor (0.3f),
                        juce::Colour (0xff8fd0ff), box, juce::Justification::centredLeft);
        })) << heading.text;
    }

    // The hint line of an editor without a band, centred in the bottom strip of the FILTER
    // and DYNAMIK panel.
    const juce::Rectangle<int> hintArea (334, 720, 612, 22);
    EXPECT_TRUE (showsText (image, withAreaFromRowAbove (image, hintArea), hintArea, [&] (juce::Graphics& g) {
        drawTextIn (g,
                    juce::String::fromUTF8 ("Kein Band ausgew\xc3\xa4hlt \xe2\x80\x93 Doppelklick in die Kurve oder auf eine Nummer klicken"),
                    makeFont (12.0f, juce::Font::italic), juce::Colour (0xffa9bbd6), hintArea.toFloat(), juce::Justification::centred);
    })) << "hint without a band";
}

TEST (Picture, GridLabelsOfBothAxes)
{
    DisplayFixture f;
    const auto image = render (f.display);
    savePicture (image, "picture-grid.png");
    const auto gridFont = makeFont (10.5f, juce::Font::plain);
    const auto grey = juce::Colour (0xffa9bbd6).withAlpha (0.75f);

    const struct
    {
        double frequency;
        const char* text;
    } frequencyLabels[] = { { 20.0, "20" }, { 50.0, "50" }, { 100.0, "100" }, { 200.0, "200" }, { 500.0, "500" }, { 1000.0, "1k" }, { 2000.0, "2k" }, { 5000.0, "5k" }, { 10000.0, "10k" }, { 20000.0, "20k" } };
    for (const auto& label : frequencyLabels)
    {
        const juce::Rectangle<float> box (xOfFrequency (label.frequency) - 20.0f, plotBottom + 3.0f, 40.0f, 14.0f);
        const auto area = box.getSmallestIntegerContainer();
        EXPECT_TRUE (showsText (image, withAreaFromRowAbove (image, area), area, [&] (juce::Graphics& g) {
            drawTextIn (g, label.text, gridFont, grey, box, juce::Justification::centred);
        })) << label.text;
    }
    // No label at the 10 Hz and 30 kHz lines, nor at 30 Hz.
    for (double frequency : { 10.0, 30.0, 30000.0 })
    {
        const auto area = juce::Rectangle<float> (xOfFrequency (frequency) - 6.0f, plotBottom + 3.0f, 12.0f, 14.0f)
                              .getSmallestIntegerContainer()
                              .getIntersection (image.getBounds().reduced (6, 0).withTrimmedRight (38));
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ASSERT_LE (channelDifference (image.getPixelAt (x, y), image.getPixelAt (x, area.getY() - 1)), 6)
                    << frequency << " Hz at " << x << ", " << y;
    }

    const struct
    {
        float gain;
        const char* text;
    } gainLabels[] = { { 12.0f, "+12" }, { 6.0f, "+6" }, { 3.0f, "+3" }, { 0.0f, "0" }, { -3.0f, "-3" }, { -9.0f, "-9" }, { -12.0f, "-12" } };
    for (const auto& label : gainLabels)
    {
        const juce::Rectangle<float> box (plotRight + 2.0f, yOfGain (label.gain) - 7.0f, 34.0f, 14.0f);
        // The total curve's glow reaches the first column right of the plot on the 0 dB row.
        const auto area = box.getSmallestIntegerContainer().withTrimmedLeft (2);
        const auto colour = label.gain == 0.0f ? juce::Colour (0xff8fd0ff) : grey;
        EXPECT_TRUE (showsText (image, withAreaFromRowAbove (image, area), area, [&] (juce::Graphics& g) {
            drawTextIn (g, label.text, gridFont, colour, box, juce::Justification::centredLeft);
        })) << label.text;
    }
}

TEST (Picture, BandColoursAndHandleNumbers)
{
    DisplayFixture f;
    const float frequencies[] { 30.0f, 80.0f, 200.0f, 500.0f, 1200.0f, 3000.0f, 7000.0f, 16000.0f };
    for (int band = 0; band < 8; ++band)
        useBand (f.processor, band, FilterType::bell, frequencies[band], band % 2 == 0 ? 6.0f : -6.0f, 1.0f);
    const auto image = render (f.display);
    savePicture (image, "picture-handles.png");

    for (int band = 0; band < 8; ++band)
    {
        SCOPED_TRACE ("band " + juce::String (band + 1));
        const auto colour = juce::Colour (expectedBandColours[band]);
        const juce::Point<float> centre (xOfFrequency (frequencies[band]), yOfGain (band % 2 == 0 ? 6.0f : -6.0f));

        // The body in the band's colour, on both sides of its number.
        EXPECT_TRUE (pixelIs (image, centre.x - 6.0f, centre.y - 4.0f, colour, 2)) << "body";
        EXPECT_TRUE (pixelIs (image, centre.x + 5.0f, centre.y + 4.0f, colour, 2)) << "body";

        // The number, dark on the body, centred on the handle.
        const auto area = juce::Rectangle<float> (centre.x - 5.0f, centre.y - 5.0f, 10.0f, 10.0f).toNearestInt();
        juce::Image body (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        body.clear (body.getBounds(), colour);
        EXPECT_TRUE (showsText (image, body, area, [&] (juce::Graphics& g) {
            drawTextIn (g, juce::String (band + 1), makeFont (11.5f, juce::Font::bold), juce::Colour (0xff061430),
                        { centre.x - 9.0f, centre.y - 9.0f, 18.0f, 18.0f }, juce::Justification::centred);
        })) << "number";
    }
}

TEST (Picture, SpectraBeforeAndAfterTheEqualiser)
{
    // Each spectrum filled from its outline down with its colour, fading from its alpha at the
    // plot's top to 5 at its bottom; the post spectrum over the pre spectrum.
    DisplayFixture f;
    const auto fill = [] (juce::uint32 rgb, float topAlpha, float y) {
        const float t = (y + 0.5f - 1.0f) / plotHeight;
        return juce::Colour (rgb).withAlpha ((juce::uint8) juce::roundToInt (topAlpha + (5.0f - topAlpha) * t));
    };
    const auto pre = [&] (float y) { return fill (0xffa9bbd6, 48.0f, y); };  // 0x30a9bbd6
    const auto post = [&] (float y) { return fill (0xff2aa7ff, 82.0f, y); }; // 0xff2aa7ff at alpha 0.32
    const auto preAndPost = [&] (juce::Colour ground, float y) { return ground.overlaidWith (pre (y)).overlaidWith (post (y)); };

    const struct
    {
        const char* name;
        AnalyserMode mode;
        std::function<juce::Colour (juce::Colour, float)> expected;
    } modes[] = {
        { "Pre", AnalyserMode::pre, [&] (juce::Colour ground, float y) { return ground.overlaidWith (pre (y)); } },
        { "Post", AnalyserMode::post, [&] (juce::Colour ground, float y) { return ground.overlaidWith (post (y)); } },
        { "Beide", AnalyserMode::both, preAndPost },
    };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        setPlain (f.processor, "analyzer", (float) m.mode);
        f.playLoudNoise();
        const auto image = render (f.display);
        savePicture (image, juce::String ("picture-spectrum-") + m.name + ".png");
        const auto& shown = m.mode == AnalyserMode::pre ? f.display.preSpectrum : f.display.postSpectrum;
        ASSERT_EQ (shown.size(), (size_t) plotWidth);

        setPlain (f.processor, "analyzer", (float) AnalyserMode::off);
        f.display.timerCallback();
        const auto ground = render (f.display);

        int checked = 0;
        for (int x = 40; x < 1000; x += 37)
        {
            // A row well under the spectrum's outline around this column.
            float outline = 1.0f;
            for (int i = x - 4; i <= x + 2; ++i)
                outline = std::max (outline, yOfLevel (shown[(size_t) i]));
            const float y = std::floor (outline) + 6.0f;
            if (y > 250.0f || (y > 120.0f && y < 195.0f)) // not under the no-band hints nor the total
                continue;
            ++checked;
            EXPECT_TRUE (pixelIs (image, (float) x, y, m.expected (ground.getPixelAt (x, (int) y), y), 4)) << "column " << x;
        }
        EXPECT_GE (checked, 10);
    }
}

TEST (Picture, LayerOrder)
{
    // Handles over the total curve: a bell's handle sits on the total, whose row through the
    // handle's middle shows the handle's colour.
    {
        DisplayFixture f;
        useBand (f.processor, 5, FilterType::bell, 1000.0f, 6.0f, 1.0f);
        const auto image = render (f.display);
        const juce::Point<float> centre (xOfFrequency (1000.0), yOfGain (6.0f));
        EXPECT_TRUE (pixelIs (image, centre.x - 7.0f, centre.y, juce::Colour (0xff2aa7ff), 2)) << "handle over the total";
        EXPECT_TRUE (pixelIs (image, centre.x + 6.0f, centre.y, juce::Colour (0xff2aa7ff), 2)) << "handle over the total";
        // The total itself just beside the handle, in its gradient between yellow and orange.
        int totalRows = 0;
        for (int y = (int) centre.y - 4; y < (int) centre.y + 16; ++y)
        {
            const auto total = image.getPixelAt ((int) centre.x - 16, y);
            totalRows += total.getRed() > 230 && total.getBlue() < 120 ? 1 : 0;
        }
        EXPECT_GE (totalRows, 2) << "the total beside the handle";
    }

    // The selected handle over another one at the same place, whatever their numbers.
    for (int selected : { 1, 4 })
    {
        SCOPED_TRACE ("selected band " + juce::String (selected + 1));
        DisplayFixture f;
        useBand (f.processor, 1, FilterType::bell, 2000.0f, 3.0f, 1.0f);
        useBand (f.processor, 4, FilterType::bell, 2000.0f, 3.0f, 1.0f);
        f.display.setSelectedBand (selected);
        const auto image = render (f.display);
        const juce::Point<float> centre (xOfFrequency (2000.0), yOfGain (3.0f));
        EXPECT_TRUE (pixelIs (image, centre.x - 6.0f, centre.y - 4.0f, juce::Colour (expectedBandColours[selected]), 2));
        EXPECT_TRUE (pixelIs (image, centre.x - 10.5f, centre.y + 0.5f, juce::Colours::white, 12)) << "selected outline";
    }
}
