/*
 * Tests for the EQ display, built on both its data and its rendered pixels. Each test builds a
 * processor with an EqDisplay bound to it, sets bands through the host parameter paths or the raw
 * atomics, and then does one of two things. It either checks the response curves the display
 * computes against the engine's own filter design, or renders the display and samples pixels,
 * colours and runs of rows. PaintFixture holds the processor and the display at the editor's size,
 * and the free helpers compare colours within a tolerance and count matching pixels. The last test
 * drives a whole editor with generated audio and timer ticks before sampling it.
 */
#include "BandFilter.h"
#include "EqDisplay.h"
#include "OutputMeter.h"
#include "TestHelpers.h"
#include "WellenbildmeisterEditor.h"
#include "WellenbildmeisterPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_helpers;

namespace
{
// The display at the editor's layout size (plot 1026 x 370), analyser off unless a test
// shows spectra, so the pictures hold only what the test draws.
struct PaintFixture
{
    // Sizes the display before any test paints. The analyser mode is set through its plain value.
    PaintFixture()
    {
        // This size gives the 1026 x 370 plot. The tests hard-code coordinates that rest on it:
        // 1029 for labels, 371 as the end of the grid walk, and 1027 as the last curve point.
        display.setSize (1068, 392);
        setPlain (processor, "analyzer", (float) AnalyserMode::off);
    }

    // Stores straight into the parameter's raw atomic. This lets a test give exact values such as
    // 999.99988 Hz that the normalised parameter path could move.
    void setRaw (int band, const char* field, float value)
    {
        processor.apvts.getRawParameterValue (bandParamId (band, field))->store (value);
    }

    // Writes the per-band dynamic gain that the display reads, so a test can set what the dynamics
    // are doing without processing any audio.
    void publishDynamicGain (int band, float gainDb) { processor.bandDynamicGainDb[(size_t) band].store (gainDb); }

    // Renders the display, saves the picture under pictureName and returns the image for pixel
    // sampling.
    juce::Image paint (const char* pictureName)
    {
        auto image = render (display);
        savePicture (image, pictureName);
        return image;
    }

    WellenbildmeisterProcessor processor;
    EqDisplay display { processor };
};

// Floors both coordinates, so a fractional point picks the pixel that contains it. A plain int
// cast would truncate toward zero, which differs from floor for negative values.
juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Takes the largest difference over red, green and blue and ignores alpha. Example: (250, 248,
    // 240) against white gives a worst difference of 15, which fails at tolerance 12.
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    const auto worst = std::max ({ off (actual.getRed(), expected.getRed()), off (actual.getGreen(), expected.getGreen()),
                                   off (actual.getBlue(), expected.getBlue()) });
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    // The failure message prints both colours so a mismatch can be read without opening the saved
    // picture.
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false) << " is not within " << tolerance
                                         << " of " << expected.toDisplayString (false);
}

// Pixels inside an area whose colour passes a test.
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test test)
{
    // The area is half-open: x runs from getX up to but not including getRight, and likewise for
    // y.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

bool isLightBlueText (juce::Colour c)
{
    // A pixel passes with blue above 160 and red above 100, whatever its green. Near-white text
    // therefore passes too, so the tests use this predicate only where no white text is drawn.
    return c.getBlue() > 160 && c.getRed() > 100;
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    // Walks the dimensions of a only and compares exact colours with no tolerance, so callers pass
    // images of the same size.
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

bool isWhiteText (juce::Colour c)
{
    // All three channels must exceed 200, which keeps coloured handles and curves out of the
    // count.
    return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}

void fillBothQueuesWithNoise (WellenbildmeisterProcessor& processor)
{
    // The fixed seed makes the noise, and so the drawn spectra, repeat from run to run.
    juce::Random random (7);
    std::vector<float> noise (8192);
    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;
    // Both queues get the same 8192 samples, so the pre and post spectra start from identical
    // input.
    pushToAnalyserFifo (processor.preAnalyserFifo, noise.data(), nullptr, (int) noise.size());
    pushToAnalyserFifo (processor.postAnalyserFifo, noise.data(), nullptr, (int) noise.size());
}

double expectedDb (const BandSnapshot& band, float gainDb, double frequency, double sampleRate)
{
    // Designs the same cascade the engine uses for this band and gain, and evaluates its magnitude
    // at one frequency. The 1e-9 floor keeps log10 finite at a notch zero and caps the result at
    // -180 dB, the bound the anchor test accepts.
    const auto cascade = designBandFilter (band, gainDb, sampleRate);
    return 20.0 * std::log10 (std::max (std::abs (cascadeResponse (cascade, frequency, sampleRate)), 1.0e-9));
}
} // namespace

TEST (EqDisplayPainting, CurvesAreTheEngineCascadesSummedOverActiveBands)
{
    // One row per filter setup. Each row is checked at many points against expectedDb.
    struct Case
    {
        const char* name;
        FilterType type;
        float gain, q;
        int slope;
        bool on;
        float range, dynamicGain;
        double sampleRate; // 0: the processor was never prepared
        // Whether the display must report acting dynamics. The two shelf rows show the threshold
        // is strict: a gain of 0.05 dB counts as idle, 0.06 dB as acting.
        bool dynamicsActing;
    };
    // The names pair slope index 0 to 3 with 6 to 24 dB/oct and indices 4 and 5 with 36 and 48.
    // The cut row with a published gain and the switched-off row both expect no acting dynamics.
    const Case cases[] {
        { "bell", FilterType::bell, 6.0f, 1.4f, 3, true, 0.0f, 0.0f, 48000.0, false },
        { "low shelf", FilterType::lowShelf, -4.0f, 0.7f, 3, true, 0.0f, 0.0f, 48000.0, false },
        { "high shelf at 44.1 kHz", FilterType::highShelf, 5.0f, 0.7f, 3, true, 0.0f, 0.0f, 44100.0, false },
        { "notch", FilterType::notch, 0.0f, 4.0f, 3, true, 0.0f, 0.0f, 48000.0, false },
        { "band-pass", FilterType::bandPass, 0.0f, 2.0f, 3, true, 0.0f, 0.0f, 96000.0, false },
        { "low cut 6", FilterType::lowCut, 0.0f, 0.7f, 0, true, 0.0f, 0.0f, 48000.0, false },
        { "low cut 12", FilterType::lowCut, 0.0f, 0.7f, 1, true, 0.0f, 0.0f, 48000.0, false },
        { "low cut 18", FilterType::lowCut, 0.0f, 0.7f, 2, true, 0.0f, 0.0f, 48000.0, false },
        { "high cut 24", FilterType::highCut, 0.0f, 0.7f, 3, true, 0.0f, 0.0f, 48000.0, false },
        { "high cut 36", FilterType::highCut, 0.0f, 0.7f, 4, true, 0.0f, 0.0f, 48000.0, false },
        { "high cut 48, unprepared", FilterType::highCut, 0.0f, 0.7f, 5, true, 0.0f, 0.0f, 0.0, false },
        { "dynamic bell", FilterType::bell, 6.0f, 1.0f, 3, true, -12.0f, -4.5f, 48000.0, true },
        { "dynamic shelf, gain at the threshold", FilterType::lowShelf, 3.0f, 0.7f, 3, true, -6.0f, 0.05f, 48000.0, false },
        { "dynamic shelf, gain just above it", FilterType::lowShelf, 3.0f, 0.7f, 3, true, -6.0f, 0.06f, 48000.0, true },
        { "cut ignores a published gain", FilterType::lowCut, 0.0f, 0.7f, 3, true, -6.0f, -4.0f, 48000.0, false },
        { "switched-off dynamic bell", FilterType::bell, 6.0f, 1.0f, 3, false, -12.0f, -4.5f, 48000.0, false },
    };

    // The band under test and a companion band, so every case checks a sum of two curves rather
    // than one curve alone.
    constexpr int band = 5;
    constexpr int companion = 0; // an active static shelf in every case

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh fixture per case, so no parameter or published gain carries over from an earlier
        // row.
        PaintFixture f;
        // The row with sample rate 0 skips preparation entirely.
        if (c.sampleRate > 0.0)
            prepareAsHost (f.processor, c.sampleRate, 512);
        // For the unprepared row the references are computed at 48 kHz, so the display must draw
        // at that rate when it has no host rate.
        const auto rate = c.sampleRate > 0.0 ? c.sampleRate : 48000.0;

        useBand (f.processor, companion, FilterType::lowShelf, 200.0f, 3.0f);
        useBand (f.processor, band, c.type, 1000.0f, c.gain, c.q);
        setPlain (f.processor, bandParamId (band, "slope"), (float) c.slope);
        setPlain (f.processor, bandParamId (band, "range"), c.range);
        setPlain (f.processor, bandParamId (band, "on"), c.on ? 1.0f : 0.0f);
        // Rows without dynamics publish 0 dB, so the drawn gain equals the static gain.
        f.publishDynamicGain (band, c.dynamicGain);

        const auto curves = f.display.computeResponseCurves();
        // 513 points across the plot, so point k sits at 1 + k * 1026 / 512 pixels.
        ASSERT_EQ (curves.numPoints, 513);
        EXPECT_TRUE (curves.anyBandUsed);
        EXPECT_EQ (curves.dynamicsActing, c.dynamicsActing);
        // Only the band under test and the companion carry per-band curves; every other band's
        // vector must be empty.
        for (int b = 0; b < numBands; ++b)
            EXPECT_EQ (curves.bandDb[(size_t) b].empty(), b != band && b != companion) << b;

        const auto bandSnapshot = f.processor.getBandSnapshot (band);
        const auto companionSnapshot = f.processor.getBandSnapshot (companion);
        // Types at or before highShelf count as gain types. This is why the cut row's published -4
        // dB stays out of its drawn gain.
        const bool hasGain = c.type <= FilterType::highShelf;
        // Example: the dynamic bell draws 6 + (-4.5) = 1.5 dB, while its static reference stays at
        // 6 dB.
        const float drawnGain = c.gain + (hasGain ? c.dynamicGain : 0.0f);

        // Every 8th point gives 0, 8, ... 512, which is 65 samples including both ends.
        for (int k = 0; k < curves.numPoints; k += 8)
        {
            // Maps each point's pixel x back to a frequency, so the check also covers the
            // display's own axis mapping.
            const auto frequency = f.display.xToFrequency (f.display.curvePointX (k, curves.numPoints));
            const auto bandDb = expectedDb (bandSnapshot, drawnGain, frequency, rate);
            const auto staticDb = expectedDb (bandSnapshot, c.gain, frequency, rate);
            const auto companionDb = expectedDb (companionSnapshot, 3.0f, frequency, rate);

            // A band that is switched off still has its own curve checked here. The off flag only
            // removes it from the two totals below.
            EXPECT_NEAR (curves.bandDb[band][(size_t) k], bandDb, 1.0e-4) << "point " << k;
            EXPECT_NEAR (curves.bandDb[companion][(size_t) k], companionDb, 1.0e-4) << "point " << k;
            // The total uses the dynamic gain while the static total uses the knob gain. The sums
            // get a looser tolerance of 1e-3 against 1e-4 per band.
            EXPECT_NEAR (curves.total[(size_t) k], companionDb + (c.on ? bandDb : 0.0), 1.0e-3) << "point " << k;
            EXPECT_NEAR (curves.staticTotal[(size_t) k], companionDb + (c.on ? staticDb : 0.0), 1.0e-3) << "point " << k;
        }

        // The points run from the plot's left to its right edge.
        EXPECT_FLOAT_EQ (f.display.curvePointX (0, curves.numPoints), 1.0f);
        // The first point lands at x 1 and the last at 1027, so the curve spans the full 1026
        // pixel plot.
        EXPECT_FLOAT_EQ (f.display.curvePointX (curves.numPoints - 1, curves.numPoints), 1027.0f);
    }
}

TEST (EqDisplayPainting, CurvesMeetTheirFilterAnchors)
{
    // A few known values, so that a wrong design could not hide behind the table above.
    PaintFixture f;
    // Prepared at 48 kHz so the filters are designed at a known rate.
    prepareAsHost (f.processor, 48000.0, 512);
    // The point count is read from a first computation, before any band is set.
    const int points = f.display.computeResponseCurves().numPoints;
    const auto frequencyAt = [&] (int point) { return f.display.xToFrequency (f.display.curvePointX (point, points)); };
    constexpr size_t anchor = 300; // about 1080 Hz
    // Each band is centred on the frequency of a sampled point, so the anchor values fall exactly
    // on a curve sample.
    const auto anchorFrequency = (float) frequencyAt (anchor);

    // A bell of +6 dB reaches exactly +6 dB at its centre, whatever its Q.
    useBand (f.processor, 0, FilterType::bell, anchorFrequency, 6.0f, 2.0f);
    useBand (f.processor, 1, FilterType::lowCut, anchorFrequency);
    // Slope index 3 is the 24 dB/oct setting, which the expected corner and skirt values below
    // assume.
    setPlain (f.processor, bandParamId (1, "slope"), 3.0f);
    useBand (f.processor, 2, FilterType::notch, anchorFrequency, 0.0f, 4.0f);
    // Writes the exact anchor frequency again through the raw value, so the centres stay on the
    // sampled frequency.
    for (int band = 0; band < 3; ++band)
        f.setRaw (band, "freq", anchorFrequency);

    const auto curves = f.display.computeResponseCurves();
    EXPECT_NEAR (curves.bandDb[0][anchor], 6.0f, 0.01f);
    // A Butterworth high-pass is at -3.01 dB at its corner, whatever its order.
    EXPECT_NEAR (curves.bandDb[1][anchor], -3.01f, 0.01f); // Butterworth corner
    const auto ratio = anchorFrequency / frequencyAt (anchor - 60);
    // The 4th-order Butterworth skirt is -10 log10(1 + (fc / f)^8). Example: at ratio 2 this gives
    // -10 log10(257), about -24.1 dB, the 24 dB/oct fall.
    EXPECT_NEAR (curves.bandDb[1][anchor - 60], -10.0 * std::log10 (1.0 + std::pow (ratio, 8.0)), 0.05);
    // The notch must be deep at its centre but not below the -180 dB floor of the reference
    // computation.
    EXPECT_LT (curves.bandDb[2][anchor], -40.0f);
    EXPECT_GE (curves.bandDb[2][anchor], -180.0f);
    // Only bands 0 to 2 are in use, so the total at point 0 must be their plain sum.
    EXPECT_NEAR (curves.bandDb[0][0] + curves.bandDb[1][0] + curves.bandDb[2][0], curves.total[0], 1.0e-3f);
}

TEST (EqDisplayPainting, EveryChangeReachesTheNextPaintOfAWarmDisplay)
{
    // A display keeps its curves between paints: after each change its next picture must be
    // the one a display painting for the first time makes, and differ from the last one.
    struct Case
    {
        const char* name;
        // A change applied to an already painted display. The check does not care how the display
        // stores its curves.
        std::function<void (PaintFixture&)> change;
    };
    const Case cases[] {
        { "host sets a band's gain", [] (PaintFixture& f) { setPlain (f.processor, bandParamId (0, "gain"), 2.0f); } },
        { "dynamic gain moves", [] (PaintFixture& f) { f.publishDynamicGain (0, -3.0f); } },
        { "band switched off", [] (PaintFixture& f) { setPlain (f.processor, bandParamId (1, "on"), 0.0f); } },
        { "band type", [] (PaintFixture& f) { setPlain (f.processor, bandParamId (1, "type"), (float) FilterType::lowShelf); } },
        { "band removed", [] (PaintFixture& f) { setPlain (f.processor, bandParamId (1, "used"), 0.0f); } },
        { "sample rate", [] (PaintFixture& f) { prepareAsHost (f.processor, 32000.0, 512); } },
        { "scale", [] (PaintFixture& f) { setPlain (f.processor, "scale", (float) DisplayScale::six); } },
        { "plot width", [] (PaintFixture& f) { f.display.setSize (900, 392); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PaintFixture f;
        useBand (f.processor, 0, FilterType::bell, 1000.0f, 4.0f, 1.0f);
        setPlain (f.processor, bandParamId (0, "range"), -8.0f);
        f.publishDynamicGain (0, -1.0f);
        useBand (f.processor, 1, FilterType::highShelf, 9000.0f, 5.0f);
        const auto before = render (f.display);

        c.change (f);
        const auto after = render (f.display);
        // A display built after the change has no earlier paint, so its picture is the reference
        // the warm display must match.
        EqDisplay fresh (f.processor);
        fresh.setSize (f.display.getWidth(), f.display.getHeight());

        // Exact pixel equality is required, with no tolerance.
        EXPECT_EQ (countDifferentPixels (after, render (fresh)), 0);
        // The plot-width row changes the image size, so "differs from before" can only be checked
        // when the bounds match.
        if (after.getBounds() == before.getBounds())
        {
            EXPECT_GT (countDifferentPixels (after, before), 0) << "the change shows";
        }
    }
}

TEST (EqDisplayPainting, HandlesShowBandColourSelectionAndSwitchedOffBands)
{
    PaintFixture f;
    // Three bands: one plain, one selected, and one switched off below.
    useBand (f.processor, 0, FilterType::bell, 200.0f, 6.0f);
    useBand (f.processor, 2, FilterType::bell, 1000.0f);
    useBand (f.processor, 4, FilterType::bell, 5000.0f, -6.0f);
    setPlain (f.processor, bandParamId (4, "on"), 0.0f);
    f.display.setSelectedBand (2);
    const auto image = f.paint ("eq-display-handles.png");

    const auto plain = f.display.handlePosition (0);
    // The point 6 left and 4 up from the centre lies inside the handle body, where the band colour
    // shows almost exactly (tolerance 2).
    EXPECT_TRUE (looksLike (pixelAt (image, plain.x - 6.0f, plain.y - 4.0f), bandColour (0), 2)) << "body";

    const auto selected = f.display.handlePosition (2);
    EXPECT_TRUE (looksLike (pixelAt (image, selected.x - 6.0f, selected.y - 4.0f), bandColour (2), 2)) << "selected body";
    // The points 10.5 pixels left and right of the centre sample the selected handle's white
    // outline. After floor they pick the pixel just past the 10-pixel mark on each side.
    EXPECT_TRUE (looksLike (pixelAt (image, selected.x + 10.5f, selected.y + 0.5f), juce::Colours::white, 12)) << "selected outline";
    EXPECT_TRUE (looksLike (pixelAt (image, selected.x - 10.5f, selected.y + 0.5f), juce::Colours::white, 12)) << "selected outline";

    // The switched-off band: grey at 0.45 over its shadow, and nothing added to the total.
    setPlain (f.processor, bandParamId (4, "used"), 0.0f);
    const auto withoutIt = render (f.display);
    const auto off = f.display.handlePosition (4);
    const auto under = pixelAt (withoutIt, off.x - 6.0f, off.y + 4.0f); // below its own curve's area
    // The body is rebuilt as a 0.45 black shadow and then the given colour at 0.45, both laid over
    // that background.
    const auto expected = under.overlaidWith (juce::Colours::black.withAlpha (0.45f))
                              .overlaidWith (juce::Colour (0xffa9bbd6).withAlpha (0.45f));
    EXPECT_TRUE (looksLike (pixelAt (image, off.x - 6.0f, off.y + 4.0f), expected, 3)) << "switched-off body";

    // The total is sampled at the 0 dB row under the switched-off band, in the first image. High
    // red and low blue mean the total line is drawn there, unmoved by band 4.
    const auto totalAtOff = pixelAt (image, off.x + 0.5f, f.display.gainToY (0.0f));
    EXPECT_GT (totalAtOff.getRed(), 200) << "the total stays at 0 dB under the switched-off band";
    EXPECT_LT (totalAtOff.getBlue(), 140);
}

TEST (EqDisplayPainting, DecibelGridFollowsTheScale)
{
    const struct
    {
        DisplayScale scale;
        // The expected number of grid lines per scale. The 0 dB line is always the middle one, so
        // every count is odd.
        int lines;
    } cases[] = { { DisplayScale::six, 7 }, { DisplayScale::twelve, 9 }, { DisplayScale::twentyFour, 9 }, { DisplayScale::thirty, 11 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.scale);
        PaintFixture f;
        setPlain (f.processor, "scale", (float) c.scale);
        const auto image = f.paint ("eq-display-grid.png");

        // Walk down a column between the 10 and 20 Hz lines: every run of rows brighter than
        // the panel is one line; the 0 dB line lies under the flat total.
        const int x = (int) f.display.frequencyToX (15.0);
        int runs = 0;
        bool inLine = false;
        int zeroRun = -1;
        // Rows 1 to 370 are the plot rows.
        for (int y = 1; y < 371; ++y)
        {
            // The panel's blue falls from 58 at the top to 30 at row 392. Example: row 185 has
            // about 44.8, so a line pixel there needs blue above 56.8.
            const float panelBlue = 58.0f - 28.0f * ((float) y + 0.5f) / 392.0f;
            const bool isLine = (float) image.getPixelAt (x, y).getBlue() > panelBlue + 12.0f;
            // A run is counted when a line row follows a non-line row, so a line several pixels
            // thick counts once.
            if (isLine && ! inLine)
                ++runs;
            // Records which run holds the 0 dB row. With 7 lines, (7 + 1) / 2 = 4 means the fourth
            // run.
            if (isLine && y == (int) f.display.gainToY (0.0f))
                zeroRun = runs;
            inLine = isLine;
        }
        EXPECT_EQ (runs, c.lines);
        EXPECT_EQ (zeroRun, (c.lines + 1) / 2) << "the 0 dB line is the middle one";

        // Labels: the 0 dB one in light blue, the top one in grey, both right of the plot.
        const auto zeroLabel = juce::Rectangle<int> (1029, (int) f.display.gainToY (0.0f) - 7, 34, 14);
        const auto topLabel = juce::Rectangle<int> (1029, (int) f.display.gainToY (f.display.getScaleDb()) - 7, 34, 14);
        const auto lightBlue = [] (juce::Colour p) { return p.getGreen() - p.getRed() > 40 && p.getBlue() > 120; };
        EXPECT_GT (countPixels (image, zeroLabel, lightBlue), 2);
        EXPECT_GT (countPixels (image, topLabel, [] (juce::Colour p) { return p.getRed() > 90; }), 5);
        // The top label must hold grey text and no light blue, so only the 0 dB label carries the
        // highlight colour.
        EXPECT_EQ (countPixels (image, topLabel, lightBlue), 0);
    }

    // Where a band lifts the total, the 0 dB line shows its own colour (under half the
    // band outline's closing edge, which runs along it).
    PaintFixture f;
    // A low shelf at 30 kHz lifts the whole plotted range by 6 dB, so the 0 dB line at 15 Hz lies
    // under the band's filled area.
    useBand (f.processor, 6, FilterType::lowShelf, 30000.0f, 6.0f);
    const auto image = f.paint ("eq-display-zero-line.png");
    // The expected colour is the line colour under the band colour at alpha 0.35 * 0.5 = 0.175.
    const auto expected = juce::Colour (0xff2f5f9e).overlaidWith (bandColour (6).withAlpha (0.35f * 0.5f));
    EXPECT_TRUE (looksLike (pixelAt (image, f.display.frequencyToX (15.0), f.display.gainToY (0.0f)), expected, 6));
}

TEST (EqDisplayPainting, DashedStaticTotalOnlyWhileDynamicsAct)
{
    // A shelf of +6 dB whose dynamics pull it down: the static total runs at +6 dB, the
    // dynamic total elsewhere. At a gain of exactly 0.05 dB the dynamics count as idle and
    // the row at +6 dB holds the solid total instead.
    const struct
    {
        float dynamicGain;
        bool dashed;
    } cases[] = { { -6.0f, true }, { 0.05f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dynamicGain);
        PaintFixture f;
        useBand (f.processor, 1, FilterType::lowShelf, 2000.0f, 6.0f);
        setPlain (f.processor, bandParamId (1, "range"), -6.0f);
        f.publishDynamicGain (1, c.dynamicGain);
        const auto image = f.paint (c.dashed ? "eq-display-dynamics.png" : "eq-display-dynamics-idle.png");

        // The +6 dB row is where the static total runs while the dynamics pull the drawn total
        // down.
        const int y = (int) f.display.gainToY (6.0f);
        int lit = 0, gaps = 0;
        // previousLit starts true, so an unlit first pixel already counts as a gap.
        bool previousLit = true;
        // x from 20 to 199 is 180 pixels, so lit = 180 means the whole row is drawn.
        for (int x = 20; x < 200; ++x)
        {
            const bool isLit = image.getPixelAt (x, y).getRed() > 60;
            lit += isLit ? 1 : 0;
            gaps += (previousLit && ! isLit) ? 1 : 0;
            previousLit = isLit;
        }

        if (c.dashed)
        {
            // Dashes of 4 drawn and 4 skipped light about half of the 180 pixels, near 90.
            EXPECT_NEAR (lit, 90, 30) << "about half of the row is dashes";
            // A period of 8 pixels gives about 22 gaps over 180 pixels. At least 15 leaves room
            // for the dashes' phase and antialiasing.
            EXPECT_GE (gaps, 15) << "4 drawn, 4 skipped";
        }
        else
        {
            EXPECT_EQ (gaps, 0);
            EXPECT_EQ (lit, 180);
        }
    }
}

TEST (EqDisplayPainting, InfoBoxSitsAboveTheHandleOrBelowItNearTheTop)
{
    const struct
    {
        const char* name;
        float gain; // of band 3, a bell at 1 kHz (scale +-12)
        int hover, drag;
        // The box top is 37 pixels above the handle (186 - 37 = 149), or 16 pixels below it near
        // the top (15 + 16 = 31).
        float boxTop; // expected, from the handle at y 186 or 15
    } cases[] = {
        { "hovered, above", 0.0f, 3, -1, 149.0f },
        { "hovered near the top, below", 12.0f, 3, -1, 31.0f },
        { "dragged while hovering another band", 0.0f, 5, 3, 149.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PaintFixture f;
        useBand (f.processor, 3, FilterType::bell, 1000.0f, c.gain);
        useBand (f.processor, 5, FilterType::bell, 6000.0f, -6.0f);
        // Hover and drag are set directly on the display, without mouse events.
        f.display.hoverBand = c.hover;
        // In the third row the dragged band 3 gets the box, even though band 5 is the one hovered.
        f.display.dragBand = c.drag;
        const auto image = f.paint ("eq-display-info-box.png");

        const auto handle = f.display.handlePosition (3);
        // The box outline is the band colour at 0.9 over the box fill.
        const auto outline = juce::Colour (0xff061430).overlaidWith (bandColour (3).withAlpha (0.9f));
        EXPECT_TRUE (looksLike (pixelAt (image, handle.x, c.boxTop), outline, 10)) << "outline in the band colour";
        // A 120 x 18 strip, centred on the handle's x and starting 2 pixels inside the box, must
        // hold white text.
        const auto box = juce::Rectangle<int> ((int) handle.x - 60, (int) c.boxTop + 2, 120, 18);
        EXPECT_GT (countPixels (image, box, isWhiteText), 20) << "text";

        // No box at band 5, the other used band.
        const auto other = f.display.handlePosition (5);
        // The same strip placed 35 pixels above band 5's handle must hold no white text.
        EXPECT_EQ (countPixels (image, juce::Rectangle<int> ((int) other.x - 60, (int) other.y - 35, 120, 18), isWhiteText), 0);
    }

    // A hovered band that is not in use gets no box: the picture is the one without hover.
    PaintFixture f;
    useBand (f.processor, 3, FilterType::bell, 1000.0f);
    const auto withoutHover = render (f.display);
    // Band 6 was never put in use, so hovering it must leave the picture unchanged.
    f.display.hoverBand = 6;
    const auto withHover = render (f.display);
    EXPECT_EQ (countDifferentPixels (withHover, withoutHover), 0);
}

TEST (EqDisplayPainting, EmptyStateHintsOnlyWhileNoBandIsInUse)
{
    PaintFixture f;
    // Both hint areas span the full plot width, so the test does not depend on where the text is
    // centred.
    const auto title = juce::Rectangle<int> (1, 130, 1026, 26); // ends at 0.42 of the plot height
    const auto help = juce::Rectangle<int> (1, 164, 1026, 20);  // starts at 0.44 of it

    const auto empty = f.paint ("eq-display-empty.png");
    EXPECT_GT (countPixels (empty, title, isLightBlueText), 200);
    EXPECT_GT (countPixels (empty, help, isLightBlueText), 300);
    // The flat total at x 300 on the 0 dB row is checked against a mix of the two given colours,
    // 0.29 of the way along, with tolerance 25.
    EXPECT_TRUE (looksLike (pixelAt (empty, 300.0f, f.display.gainToY (0.0f)), juce::Colour (0xffffcf3f).interpolatedWith (juce::Colour (0xffff7a2a), 0.29f), 25))
        << "the flat total";

    // One band anywhere is enough for both hints to disappear.
    useBand (f.processor, 0, FilterType::bell, 20.0f);
    const auto withBand = render (f.display);
    EXPECT_EQ (countPixels (withBand, title, isLightBlueText), 0);
    EXPECT_EQ (countPixels (withBand, help, isLightBlueText), 0);
}

TEST (EqDisplayPainting, BandLabelText)
{
    struct Case
    {
        const char* expected; // UTF-8
        int band;
        FilterType type;
        float freq, gain, q;
        int slope;
        float range, thresh;
        bool on;
    };
    // The three 60 Hz rows pin the sign at the edge: 0.04 gives an unsigned 0.0, 0.045 gives +0.0
    // and 0.05 gives +0.1. A range of 0.05 adds no dynamics part while 0.06 does. Cut types show
    // slope, not gain or Q; notch and band-pass show Q but no gain.
    const Case cases[] {
        { "Band 3 \xc2\xb7 Glocke \xc2\xb7 1.00 kHz \xc2\xb7 +3.5 dB \xc2\xb7 Q 1.41 \xc2\xb7 Dynamik -6.0 dB ab -24.0 dB (aus)",
          2, FilterType::bell, 1000.0f, 3.5f, 1.41f, 3, -6.0f, -24.0f, false },
        { "Band 1 \xc2\xb7 Glocke \xc2\xb7 60 Hz \xc2\xb7 0.0 dB \xc2\xb7 Q 0.71", 0, FilterType::bell, 60.0f, 0.04f, 0.707f, 3, 0.0f, -24.0f, true },
        { "Band 1 \xc2\xb7 Glocke \xc2\xb7 60 Hz \xc2\xb7 +0.0 dB \xc2\xb7 Q 0.71", 0, FilterType::bell, 60.0f, 0.045f, 0.707f, 3, 0.0f, -24.0f, true },
        { "Band 1 \xc2\xb7 Glocke \xc2\xb7 60 Hz \xc2\xb7 +0.1 dB \xc2\xb7 Q 0.71", 0, FilterType::bell, 60.0f, 0.05f, 0.707f, 3, 0.0f, -24.0f, true },
        { "Band 8 \xc2\xb7 High Shelf \xc2\xb7 12.0 kHz \xc2\xb7 -12.3 dB \xc2\xb7 Q 12.00", 7, FilterType::highShelf, 12000.0f, -12.3f, 12.0f, 3, 0.05f, -24.0f, true },
        { "Band 2 \xc2\xb7 Low Shelf \xc2\xb7 150 Hz \xc2\xb7 +2.0 dB \xc2\xb7 Q 0.50 \xc2\xb7 Dynamik +0.1 dB ab -40.5 dB", 1, FilterType::lowShelf, 150.0f, 2.0f, 0.5f, 3, 0.06f, -40.5f, true },
        { "Band 4 \xc2\xb7 Low Cut \xc2\xb7 80 Hz \xc2\xb7 24 dB/Okt", 3, FilterType::lowCut, 80.0f, 6.0f, 3.0f, 3, -12.0f, -24.0f, true },
        { "Band 5 \xc2\xb7 High Cut \xc2\xb7 9.99 kHz \xc2\xb7 48 dB/Okt (aus)", 4, FilterType::highCut, 9990.0f, 0.0f, 0.7f, 5, 0.0f, -24.0f, false },
        { "Band 6 \xc2\xb7 Notch \xc2\xb7 2.50 kHz \xc2\xb7 Q 8.00", 5, FilterType::notch, 2500.0f, 6.0f, 8.0f, 0, -12.0f, -24.0f, true },
        { "Band 7 \xc2\xb7 Bandpass \xc2\xb7 999 Hz \xc2\xb7 Q 0.10", 6, FilterType::bandPass, 999.4f, 0.0f, 0.1f, 0, 0.0f, -24.0f, true },
        // Values as a normalised round trip leaves them: no "1000 Hz", no "-0.0 dB".
        { "Band 4 \xc2\xb7 Glocke \xc2\xb7 1.00 kHz \xc2\xb7 0.0 dB \xc2\xb7 Q 1.00 \xc2\xb7 Dynamik -6.0 dB ab 0.0 dB", 3, FilterType::bell, 999.99988f, -0.03f, 1.0f, 3, -6.0f, -0.04f, true },
    };

    for (const auto& c : cases)
    {
        PaintFixture f;
        // useBand puts the band in use. The raw writes after it give every field its exact value
        // for formatting.
        useBand (f.processor, c.band, c.type, c.freq);
        f.setRaw (c.band, "freq", c.freq);
        f.setRaw (c.band, "q", c.q);
        f.setRaw (c.band, "gain", c.gain);
        f.setRaw (c.band, "range", c.range);
        f.setRaw (c.band, "thresh", c.thresh);
        // Slope and on go through the plain path. Slope index 3 reads as 24 dB/Okt and 5 as 48
        // dB/Okt in the expected strings.
        setPlain (f.processor, bandParamId (c.band, "slope"), (float) c.slope);
        setPlain (f.processor, bandParamId (c.band, "on"), c.on ? 1.0f : 0.0f);

        // The expected bytes are read as UTF-8, so the separators compare as characters, not
        // bytes.
        EXPECT_EQ (f.display.bandLabelText (c.band), juce::String::fromUTF8 (c.expected));
    }
}

TEST (EqDisplayPainting, TinyDisplaysPaintWithoutFault)
{
    // Smaller than the editor ever makes it: no plot width, no plot height, or a gain axis
    // that has shrunk to nothing.
    const juce::Point<int> sizes[] { { 42, 392 }, { 30, 10 }, { 1068, 50 }, { 1068, 22 }, { 1, 1 }, { 43, 51 } };
    for (const auto size : sizes)
    {
        SCOPED_TRACE (size.toString());
        PaintFixture f;
        // Both spectra are on, so the analyser drawing runs at these sizes too.
        setPlain (f.processor, "analyzer", (float) AnalyserMode::both);
        useBand (f.processor, 0, FilterType::bell, 1000.0f, 6.0f);
        useBand (f.processor, 1, FilterType::notch, 100.0f);
        // A hovered used band makes the info box drawing run at these sizes too.
        f.display.hoverBand = 0;
        f.display.setSize (size.x, size.y);
        fillBothQueuesWithNoise (f.processor);
        // A timer tick pulls the queued noise into the spectra before the render.
        f.display.timerCallback();
        const auto image = render (f.display);
        // The render must return an image of the requested width. Reaching this line without a
        // fault is the main check.
        EXPECT_EQ (image.getWidth(), size.x);
    }
}

TEST (EqDisplayPainting, EditorShowsRealAudioAndTheBandsAHostSet)
{
    // A session: four bands set through the host parameters (one dynamic bell that acts),
    // music-like audio (a low chord over noise falling towards the highs) played through the
    // processor, and the display's timer ticking every 32 ms of audio as the 33 ms timer would.
    WellenbildmeisterPlugin processor;
    prepareAsHost (processor, 48000.0, 512);
    useBand (processor, 0, FilterType::lowShelf, 100.0f, 3.0f);
    useBand (processor, 1, FilterType::bell, 400.0f, -4.0f, 1.4f);
    useBand (processor, 2, FilterType::bell, 2500.0f, 4.0f, 1.0f);
    // Band 2 gets a -8 dB range below a -45 dB threshold, low enough that the generated audio
    // triggers it.
    setPlain (processor, bandParamId (2, "range"), -8.0f);
    setPlain (processor, bandParamId (2, "thresh"), -45.0f);
    useBand (processor, 3, FilterType::highCut, 16000.0f);
    setPlain (processor, bandParamId (3, "slope"), 1.0f);

    // The editor is owned here and released at the end of the test, after the processor has been
    // told.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (1100, 760);
    // dynamic_cast on a reference throws std::bad_cast if the editor is of another type.
    auto& eqEditor = dynamic_cast<WellenbildmeisterEditor&> (*editor);
    auto* display = &eqEditor.display;
    auto* meter = &eqEditor.outputMeter;
    // Selecting band 2 draws its handle as selected in the scene.
    display->setSelectedBand (2);

    // A fixed seed, so the audio and the picture repeat from run to run.
    juce::Random random (2024);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float low = 0.0f;
    double phase = 0.0;
    for (int block = 0; block < 150; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            // A one-pole low-pass with coefficient 0.05 shapes the noise so that it falls towards
            // the highs.
            low += 0.05f * (random.nextFloat() - 0.5f - low); // noise falling towards the highs
            // Partials at 110, 165 and 220 Hz.
            const auto chord = std::sin (phase) + 0.7 * std::sin (1.5 * phase) + 0.5 * std::sin (2.0 * phase);
            // The phase advances by 2 pi * 110 / 48000 per sample, a 110 Hz fundamental at 48 kHz.
            phase += juce::MathConstants<double>::twoPi * 110.0 / 48000.0;
            const auto sample = 0.2f * (float) chord + 2.0f * low + 0.02f * (random.nextFloat() - 0.5f);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
        // Three blocks of 512 samples are 1536 samples, 32 ms at 48 kHz, so the display and meter
        // tick at that interval.
        if (block % 3 == 2)
        {
            display->timerCallback();
            meter->timerCallback();
        }
    }
    // A last editor tick brings its own state up to date before the picture is taken.
    eqEditor.timerCallback();

    // The bell's published dynamic gain must be past the 0.05 dB idle threshold.
    EXPECT_GT (std::abs (processor.bandDynamicGainDb[2].load()), 0.05f) << "the dynamic bell acts";
    const auto shown = render (*editor);
    savePicture (shown, "editor-scene.png");

    // The handles of the host's bands, where the display puts them inside the editor.
    for (int band = 0; band < 4; ++band)
    {
        // Handle positions are in display coordinates and are mapped into the editor's, where the
        // render samples them.
        const auto handle = editor->getLocalPoint (display, display->handlePosition (band));
        EXPECT_TRUE (looksLike (pixelAt (shown, handle.x - 6.0f, handle.y - 4.0f), bandColour (band), 3)) << band;
    }

    // The spectra: without them a good part of the display looks different.
    setPlain (processor, "analyzer", (float) AnalyserMode::off);
    // A tick after switching the analyser off lets the display take in the change before the next
    // render.
    display->timerCallback();
    const auto withoutSpectra = render (*editor);
    // Over 20000 differing pixels shows that the spectra covered a large part of the display.
    EXPECT_GT (countDifferentPixels (shown, withoutSpectra), 20000);

    // Tells the processor that the editor is going away, before the unique_ptr destroys it at the
    // end of the test.
    processor.editorBeingDeleted (editor.get());
}
