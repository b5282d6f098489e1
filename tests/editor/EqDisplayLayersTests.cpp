#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
// The display inside the editor, painted as the window paints it at a window width: the
// content's scale, then the display's place in the content.
juce::Image paintInWindow (WellenbildmeisterEditor& editor, int windowWidth, bool keptLayers)
{
    const float scale = (float) windowWidth / (float) WellenbildmeisterEditor::designWidth;
    const auto windowHeight = (int) std::ceil ((float) WellenbildmeisterEditor::designHeight * scale);
    editor.setSize (windowWidth, windowHeight);

    juce::Image image (juce::Image::ARGB, windowWidth, windowHeight, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (editor.display.getPosition().toFloat()).scaled (scale));
    g.reduceClipRegion (editor.display.getLocalBounds());
    if (keptLayers)
        editor.display.paint (g);
    else
        editor.display.paintWithoutKeptLayers (g);
    return image;
}

// The largest difference of any colour channel (alpha included) between two pictures.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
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

            // The first paint keeps the panel's picture; later ones draw from it, also while a
            // band moves.
            EXPECT_LE (largestDifference (paintInWindow (editor, width, true), direct), 3) << "first paint";
            for (int paint = 0; paint < 10; ++paint)
                paintInWindow (editor, width, true);
            EXPECT_LE (largestDifference (paintInWindow (editor, width, true), direct), 3) << "nothing moved";

            for (int paint = 0; paint < 3; ++paint)
            {
                f.processor.bandDynamicGainDb[2].store (-1.0f - (float) paint);
                const auto moved = paintInWindow (editor, width, false);
                EXPECT_LE (largestDifference (paintInWindow (editor, width, true), moved), 3) << "a band moves";
            }
        }
    }
}
