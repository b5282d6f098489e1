#include "EditorFixture.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
float windowScale (int windowWidth)
{
    return (float) windowWidth / (float) WellenbildmeisterEditor::designWidth;
}

// The editor at a window width, and a picture of that window to paint into.
juce::Image sizeWindow (WellenbildmeisterEditor& editor, int windowWidth)
{
    const auto windowHeight = (int) std::ceil ((float) WellenbildmeisterEditor::designHeight * windowScale (windowWidth));
    editor.setSize (windowWidth, windowHeight);
    return juce::Image (juce::Image::ARGB, windowWidth, windowHeight, true);
}

// The display painted into a picture of the window as the window paints it, inside an area
// of the display: the area's whole window pixels, which the editor's background fills first
// (here left transparent), then the content's scale and the display's place in the content.
void paintInto (juce::Image& image, WellenbildmeisterEditor& editor, const juce::RectangleList<int>& area, bool keptLayers)
{
    const auto toWindow = juce::AffineTransform::translation (editor.display.getPosition().toFloat()).scaled (windowScale (image.getWidth()));
    juce::RectangleList<int> windowPixels;
    for (const auto& rectangle : area)
        windowPixels.add (rectangle.toFloat().transformedBy (toWindow).getSmallestIntegerContainer());
    for (const auto& rectangle : windowPixels)
        image.clear (rectangle);

    juce::Graphics g (image);
    g.reduceClipRegion (windowPixels);
    g.addTransform (toWindow);
    if (keptLayers)
        editor.display.paint (g);
    else
        editor.display.paintWithoutKeptLayers (g);
}

// The whole display painted in a window of the given width.
juce::Image paintInWindow (WellenbildmeisterEditor& editor, int windowWidth, bool keptLayers)
{
    auto image = sizeWindow (editor, windowWidth);
    paintInto (image, editor, editor.display.getLocalBounds(), keptLayers);
    return image;
}

int channelDifference (juce::Colour p, juce::Colour q)
{
    return std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                       std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
}

// How far a picture is from the directly drawn one, by what the eye can see: the largest
// difference of any colour channel (alpha included) off the anti-aliased edges, and on them
// the largest and the number of pixels more than a few levels off. A pixel lies on an
// anti-aliased edge when one of its eight neighbours in the directly drawn picture is more
// than edgeContrast levels away from it in some channel: there a stroke or a shape's border
// covers pixels in part, and layers blended in another order round differently.
struct PictureDifference
{
    static constexpr int edgeContrast = 16;
    int largestOffEdges = 0, largestOnEdges = 0;
    int pixelsOnEdgesAboveThree = 0;

    PictureDifference (const juce::Image& picture, const juce::Image& direct)
    {
        const auto onEdge = [&] (int x, int y) {
            const auto centre = direct.getPixelAt (x, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (direct.getBounds().contains (x + dx, y + dy)
                        && channelDifference (direct.getPixelAt (x + dx, y + dy), centre) > edgeContrast)
                        return true;
            return false;
        };
        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
            {
                const int difference = channelDifference (picture.getPixelAt (x, y), direct.getPixelAt (x, y));
                if (difference <= 3)
                    continue;
                if (! onEdge (x, y))
                    largestOffEdges = std::max (largestOffEdges, difference);
                else
                {
                    largestOnEdges = std::max (largestOnEdges, difference);
                    ++pixelsOnEdgesAboveThree;
                }
            }
    }
};

// At most 3 levels off anywhere, but for up to 8 on anti-aliased edges, there on at most
// 0.5 % of the plot's pixels (in the window's pixels, as drawn).
void expectLooksTheSame (const juce::Image& picture, const juce::Image& direct, const EqDisplay& display, float scale,
                         const char* what)
{
    const PictureDifference difference (picture, direct);
    const auto plot = display.getPlotArea();
    const double plotPixels = (double) plot.getWidth() * plot.getHeight() * scale * scale;
    EXPECT_LE (difference.largestOffEdges, 3) << what;
    EXPECT_LE (difference.largestOnEdges, 8) << what;
    EXPECT_LE (difference.pixelsOnEdgesAboveThree, 0.005 * plotPixels) << what;
}

void playNoise (WellenbildmeisterProcessor& processor, EqDisplay& display, int ticks)
{
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int block = 0; block < 3; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float sample = 0.3f * (random.nextFloat() - 0.5f);
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }
            processor.processBlock (buffer, midi);
        }
        display.timerCallback();
    }
}
} // namespace

TEST (EqDisplayLayers, KeptPicturesGiveTheDirectlyDrawnPicture)
{
    // The scenes of the display's picture tests, at the window's smallest, design and largest
    // sizes and at sizes between whose display lies off the device's pixel grid.
    const struct
    {
        const char* scene;
        std::function<void (EditorFixture&)> setUp;
    } scenes[] = {
        { "no band, both spectra", [] (EditorFixture&) {} },
        { "eight bands, a dynamic one acting, the mouse over a handle",
          [] (EditorFixture& f) {
              for (int band = 0; band < numBands; ++band)
                  useBand (f.processor, band, (FilterType) (band % 7), 40.0f * std::pow (2.2f, (float) band),
                           band % 2 == 0 ? 5.0f : -4.0f, 1.0f);
              setPlain (f.processor, bandParamId (2, "type"), (float) FilterType::bell);
              setPlain (f.processor, bandParamId (2, "range"), -9.0f);
              setPlain (f.processor, bandParamId (2, "thresh"), -60.0f);
              setPlain (f.processor, bandParamId (5, "on"), 0.0f);
          } },
        { "a switched-off band, selected, at +-30 dB, analyser off",
          [] (EditorFixture& f) {
              useBand (f.processor, 3, FilterType::highShelf, 3000.0f, 12.0f);
              setPlain (f.processor, bandParamId (3, "on"), 0.0f);
              setPlain (f.processor, "scale", 3.0f);
              setPlain (f.processor, "analyzer", (float) AnalyserMode::off);
          } },
    };
    const int windowWidths[] { 825, 1100, 2200, 1013, 1300, 1513, 1650, 1877 };

    for (const auto& s : scenes)
    {
        EditorFixture f;
        prepareAsHost (f.processor, 48000.0, 512);
        s.setUp (f);
        auto& editor = f.openEditor();
        auto& display = editor.display;
        display.hoverBand = display.selectedBand;
        playNoise (f.processor, display, 20);

        for (int width : windowWidths)
        {
            SCOPED_TRACE (juce::String (s.scene) + ", window width " + juce::String (width));
            const auto direct = paintInWindow (editor, width, false);

            // The first paint keeps the pictures; later ones draw from them, also while a
            // band moves.
            const float scale = windowScale (width);
            expectLooksTheSame (paintInWindow (editor, width, true), direct, display, scale, "first paint");
            for (int paint = 0; paint < 10; ++paint)
                paintInWindow (editor, width, true);
            expectLooksTheSame (paintInWindow (editor, width, true), direct, display, scale, "nothing moved");

            for (int paint = 0; paint < 3; ++paint)
            {
                f.processor.bandDynamicGainDb[2].store (-1.0f - (float) paint);
                const auto moved = paintInWindow (editor, width, false);
                expectLooksTheSame (paintInWindow (editor, width, true), moved, display, scale, "a band moves");
            }
        }
    }
}

TEST (EqDisplayLayers, RepaintsOfChangedAreasGiveTheDirectlyDrawnPicture)
{
    // The window's picture kept from tick to tick, each tick painting only the area it
    // repainted, while noise moves the spectra, the dynamic band acts and the mouse moves.
    Repaints repaints; // outlives the display, which repaints while it goes
    EditorFixture f;
    prepareAsHost (f.processor, 48000.0, 512);
    for (int band = 0; band < numBands; ++band)
        useBand (f.processor, band, band == 0 ? FilterType::lowCut : FilterType::bell, 40.0f * std::pow (2.0f, (float) band),
                 band % 2 == 0 ? 3.0f : -4.0f);
    setPlain (f.processor, bandParamId (3, "range"), -9.0f);
    setPlain (f.processor, bandParamId (3, "thresh"), -50.0f);
    auto& editor = f.openEditor();
    auto& display = editor.display;
    RepaintRecorder::watch (display, repaints);

    for (int width : { 1100, 1013, 2200 })
    {
        SCOPED_TRACE ("window width " + juce::String (width));
        playNoise (f.processor, display, 5);
        auto window = paintInWindow (editor, width, true);
        for (int tick = 0; tick < 12; ++tick)
        {
            repaints.clear();
            if (tick == 6)
                display.hoverBand = 5;
            playNoise (f.processor, display, 1);
            if (tick == 6)
                display.repaint();
            paintInto (window, editor, repaints.area, true);
            expectLooksTheSame (window, paintInWindow (editor, width, false), display, windowScale (width), "after a tick");
        }
        display.hoverBand = -1;
    }
}
