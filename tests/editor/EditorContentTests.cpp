#include "EditorFixture.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 4)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Pixels in an area whose colour is close to the given one.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// Pixels in an area that stand out from the colour at its top left corner.
int countStandingOut (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto ground = image.getPixelAt (area.getX(), area.getY());
    return area.getWidth() * area.getHeight() - countNear (image, area, ground, 40);
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 expected, int tolerance = 4)
{
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, juce::Colour (expected), tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << actual.toDisplayString (false)
                                         << ", expected " << juce::Colour (expected).toDisplayString (false);
}

const juce::Rectangle<int> hintStrip (334, 720, 612, 22);
const juce::Rectangle<int> badgeArea (18, 12, 88, 88);
} // namespace

TEST (EditorContent, PaintsTheFrameAroundTheControls)
{
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f, 3.0f);
    useBand (f.processor, 4, FilterType::lowCut, 80.0f);
    auto& e = f.openEditor();
    const auto image = render (e);
    savePicture (image, "editor.png");
    ASSERT_EQ (image.getWidth(), 1100);
    ASSERT_EQ (image.getHeight(), 760);

    // Radial background: lighter at the top centre, the edge colour beyond its radius of 608.
    EXPECT_TRUE (pixelIs (image, 550, 6, 0xff12386e, 6));
    EXPECT_TRUE (pixelIs (image, 3, 300, 0xff061430, 2));
    // Top strip: yellow, orange, blue.
    EXPECT_TRUE (pixelIs (image, 0, 1, 0xffffcf3f, 6));
    EXPECT_TRUE (pixelIs (image, 550, 1, 0xffff7a2a, 6));
    EXPECT_TRUE (pixelIs (image, 1099, 1, 0xff2aa7ff, 6));
    EXPECT_FALSE (near (image.getPixelAt (550, 3), juce::Colour (0xffff7a2a), 40)); // three rows high
    // The badge and the maker text are drawn; the rule left of the title.
    EXPECT_GT (countStandingOut (image, badgeArea), 1500);
    EXPECT_GT (countNear (image, { 122, 12, 80, 48 }, juce::Colours::white, 30), 100);
    EXPECT_GT (countNear (image, { 200, 12, 100, 48 }, juce::Colour (0xff2aa7ff), 30), 100);
    EXPECT_TRUE (pixelIs (image, 124, 68, 0xff2f7fc4, 6));
    // Panel outlines on the left edges of the three panels, and the fill inside one.
    for (int x : { 16, 320, 968 })
        EXPECT_TRUE (pixelIs (image, x, 640, 0xff1d3b66, 6)) << x;
    const auto outside = image.getPixelAt (316, 530);
    const auto expectedFill = outside.overlaidWith (juce::Colour (0xff061430).withAlpha (0.55f));
    EXPECT_TRUE (near (image.getPixelAt (324, 530), expectedFill, 3));
    // The separator before the dynamics knobs.
    EXPECT_TRUE (pixelIs (image, 594, 700, 0xff1d3b66, 6));
    // Accent strip in band 2's colour, and the hint in its regular light colour.
    EXPECT_TRUE (pixelIs (image, 150, 516, 0xffff7a2a, 8));
    EXPECT_GT (countNear (image, hintStrip, juce::Colour (0xffcfe3ff), 40), 150);

    e.display.setSelectedBand (-1);
    const auto withoutBand = render (e);
    savePicture (withoutBand, "editor-no-band.png");
    EXPECT_TRUE (pixelIs (withoutBand, 150, 516, 0xff1d3b66, 6));
    EXPECT_GT (countNear (withoutBand, hintStrip, juce::Colour (0xffa9bbd6), 30), 150);
    EXPECT_EQ (countNear (withoutBand, hintStrip, juce::Colour (0xffcfe3ff), 20), 0);
}

TEST (EditorContent, ScalesThePictureWithTheWindow)
{
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f, 3.0f);
    auto& e = f.openEditor();

    e.setSize (825, 570);
    const auto small = render (e);
    savePicture (small, "editor-825x570.png");
    EXPECT_TRUE (pixelIs (small, 0, 1, 0xffffcf3f, 8));
    EXPECT_TRUE (pixelIs (small, 824, 1, 0xff2aa7ff, 8));
    EXPECT_TRUE (pixelIs (small, 112, 387, 0xffff7a2a, 10)); // the accent strip at 150, 516
    EXPECT_GT (countStandingOut (small, { 14, 9, 66, 66 }), 800);

    e.setSize (2200, 1520);
    const auto large = render (e);
    EXPECT_TRUE (pixelIs (large, 300, 1032, 0xffff7a2a, 8));
    EXPECT_TRUE (pixelIs (large, 2199, 3, 0xff2aa7ff, 8));
    EXPECT_TRUE (pixelIs (large, 32, 1280, 0xff1d3b66, 8)); // the BAND panel's outline, two pixels wide
}

TEST (EditorContent, LeavesNoPixelOfTheWindowUnpainted)
{
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f, 3.0f);
    auto& e = f.openEditor();

    // A window keeps what it showed before wherever a repaint draws nothing: paint over green.
    for (int width : { 848, 1100, 1513 })
    {
        e.setSize (width, juce::roundToInt (width * 760.0 / 1100.0));
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), false);
        image.clear (image.getBounds(), juce::Colour (0xff00ff00));
        {
            juce::Graphics g (image);
            e.paintEntireComponent (g, true);
        }
        int greenPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                greenPixels += (c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40) ? 1 : 0;
            }
        EXPECT_EQ (greenPixels, 0) << width;
    }
}

TEST (EditorContent, PaintsTheSameFrameFromItsKeptPicture)
{
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f, 3.0f);
    auto& content = f.openEditor().content;
    const auto displayArea = WellenbildmeisterEditor::displayBounds.toFloat(); // the display paints it

    // Scales whose inverse cancels them exactly, where the kept picture is used, and others,
    // where the frame is painted directly; both must give the same picture.
    for (float scale : { 0.75f, 1.0f, 2.0f, 1.3754545f, 1.54f, 0.7709091f })
    {
        const int width = (int) std::ceil (1100.0f * scale), height = (int) std::ceil (760.0f * scale);
        juce::Image direct (juce::Image::ARGB, width, height, true);
        juce::Image kept (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.paintFrame (g);
            content.paintSelection (g);
        }
        for (int pass = 0; pass < 2; ++pass) // the second paint comes from the kept picture
        {
            kept.clear (kept.getBounds());
            juce::Graphics g (kept);
            g.addTransform (juce::AffineTransform::scale (scale));
            content.paint (g);
        }

        int compared = 0, different = 0;
        const auto skipped = displayArea.transformedBy (juce::AffineTransform::scale (scale)).expanded (1.0f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (skipped.contains ((float) x, (float) y))
                    continue;
                const auto a = direct.getPixelAt (x, y), b = kept.getPixelAt (x, y);
                ++compared;
                different += (std::abs (a.getRed() - b.getRed()) > 1 || std::abs (a.getGreen() - b.getGreen()) > 1
                              || std::abs (a.getBlue() - b.getBlue()) > 1 || a.getAlpha() != b.getAlpha())
                                 ? 1
                                 : 0;
            }
        EXPECT_GT (compared, width * height / 3) << scale;
        EXPECT_EQ (different, 0) << scale;
    }
}

TEST (EditorContent, TheEditorsTimerRepaintsOnlyTheAccentStripAndTheHint)
{
    Repaints repaints;
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f, 3.0f);
    useBand (f.processor, 4, FilterType::lowCut, 80.0f);
    auto& e = f.openEditor();
    RepaintRecorder::watch (e.content, repaints);

    for (int tick = 0; tick < 10; ++tick)
        e.timerCallback();
    EXPECT_EQ (repaints.count, 0);

    // The bound band switched off: the hint says so; nothing else of the content changes.
    setPlain (f.processor, bandParamId (1, "on"), 0.0f);
    e.timerCallback();
    EXPECT_GT (repaints.count, 0);
    EXPECT_TRUE (repaints.area.intersects (juce::Rectangle<int> (150, 515, 1, 2)));
    EXPECT_TRUE (repaints.area.intersects (hintStrip));
    EXPECT_FALSE (repaints.area.intersects (WellenbildmeisterEditor::displayBounds));
    EXPECT_FALSE (repaints.area.intersects (juce::Rectangle<int> (0, 0, 1100, 110))); // the header
}
