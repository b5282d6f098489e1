/*
 * Checks the custom look-and-feel from the outside: its colour palette, that each control font
 * matches makeFont, the slider layout, and the pixels of rendered knobs and combo boxes. The knob
 * tests build a KnobFixture with the editor's knob geometry and render it through the shared
 * render helper. They then sample single pixels on the arc with arcPixel and classify them with
 * isValueArc and isTrack. Only the combo box focus test needs a desktop window; it drains the
 * system message queue until focus arrives, and it is skipped without a display.
 */
#include "TestHelpers.h"
#include "VorlaLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace juce
{
// Declared by hand so the focus test can pump pending system messages; called with true it returns
// false once the queue is empty, which ends the draining loop below.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's own message pump
}

namespace
{
// One palette entry: a framework colour id and the exact ARGB the look-and-feel must return for
// it.
struct ColourCase
{
    int colourId;
    juce::uint32 argb;
};

// A knob as the editor sets one up: 76 x 118, rotary from 1.25 pi to 2.75 pi.
struct KnobFixture
{
    // On the range -30 to 30, value 0 sits at 1.25 pi + 0.5 x 1.5 pi = 2 pi, which is 12 o'clock,
    // and +10 dB at 1.25 pi + (40 / 60) x 1.5 pi = 2.25 pi, 45 degrees to the right.
    explicit KnobFixture (double minimum, double maximum)
    {
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi,
                                  true);
        knob.setRange (minimum, maximum);
        knob.setSize (76, 118);
    }

    // Detaches the look-and-feel before the members are destroyed, so the slider is not left
    // referring to it.
    ~KnobFixture() { knob.setLookAndFeel (nullptr); }

    // The pixel on the arc at an angle clockwise from 12 o'clock.
    juce::Colour arcPixel (const juce::Image& image, float angle) const
    {
        // Screen y grows downwards, so the cosine is subtracted. At pi / 8: x = 38 + 32.5 x 0.383
        // = 50.4, which rounds to 50, and y = 49 - 32.5 x 0.924 = 19.0, which rounds to 19.
        return image.getPixelAt (juce::roundToInt (centre.x + arcRadius * std::sin (angle)),
                                 juce::roundToInt (centre.y - arcRadius * std::cos (angle)));
    }

    // Declared before the knob, so it is built first and destroyed after it.
    VorlaLookAndFeel lookAndFeel;
    juce::Slider knob;
    // The rotary area is the 76 x 98 above the value box, less 3 on every side.
    const juce::Point<float> centre { 38.0f, 49.0f };
    // The centre follows from the 70 x 92 inner area: (3 + 70 / 2, 3 + 92 / 2) = (38, 49). The
    // radius is the distance at which the samples land on the drawn arc.
    const float arcRadius = 32.5f;
};

// Loose thresholds accept any colour along the arc's gradient; the track, with its red channel at
// 0x1d, is far below 220 and never passes.
bool isValueArc (juce::Colour c) // yellow to orange
{
    return c.getRed() > 220 && c.getBlue() < 120;
}

// Each channel may differ by up to 11 from the track colour's, so small rendering differences
// still match.
bool isTrack (juce::Colour c) // 0xff1d3b66
{
    return std::abs (c.getRed() - 0x1d) < 12 && std::abs (c.getGreen() - 0x3b) < 12 && std::abs (c.getBlue() - 0x66) < 12;
}
} // namespace

// Each id is compared exactly with alpha included, so the transparent entries must come back with
// zero alpha.
TEST (VorlaLookAndFeel, SetsThePaletteOfTheFrameworkControls)
{
    using namespace juce;
    const ColourCase cases[] = {
        { Slider::textBoxTextColourId, 0xffcfe3ff },
        { Slider::textBoxOutlineColourId, 0x00000000 },
        { Slider::textBoxBackgroundColourId, 0x00000000 },
        { Slider::textBoxHighlightColourId, 0x662aa7ff },
        { Label::textColourId, 0xff8fd0ff },
        { Label::textWhenEditingColourId, 0xffffffff },
        { TextEditor::focusedOutlineColourId, 0xff2aa7ff },
        { TextEditor::backgroundColourId, 0xff061430 },
        { CaretComponent::caretColourId, 0xffffffff },
        { TextButton::buttonColourId, 0x14ffffff },
        { TextButton::buttonOnColourId, 0xff2aa7ff },
        { TextButton::textColourOffId, 0xffcfe3ff },
        { TextButton::textColourOnId, 0xffffffff },
        { ComboBox::outlineColourId, 0xff2f5f9e },
        { ComboBox::textColourId, 0xffffffff },
        { ComboBox::arrowColourId, 0xff8fd0ff },
        { PopupMenu::backgroundColourId, 0xff061430 },
        { PopupMenu::textColourId, 0xffcfe3ff },
        { PopupMenu::highlightedBackgroundColourId, 0xff2aa7ff },
        { PopupMenu::highlightedTextColourId, 0xffffffff },
        { PopupMenu::headerTextColourId, 0xff8fd0ff },
        { TooltipWindow::backgroundColourId, 0xff061430 },
        { TooltipWindow::textColourId, 0xffcfe3ff },
        { TooltipWindow::outlineColourId, 0xff2f5f9e },
    };

    VorlaLookAndFeel lookAndFeel;
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.colourId).getARGB(), c.argb) << "colour id 0x" << juce::String::toHexString (c.colourId);
}

TEST (VorlaLookAndFeel, EveryControlFontComesFromMakeFont)
{
    VorlaLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    label.setFont (juce::Font (30.0f, juce::Font::italic)); // ignored: every label uses the look-and-feel's font

    const struct
    {
        const char* name;
        juce::Font font;
        float height;
        int style;
    } cases[] = {
        { "text button", lookAndFeel.getTextButtonFont (button, 40), 13.0f, juce::Font::bold },
        { "popup menu", lookAndFeel.getPopupMenuFont(), 14.0f, juce::Font::plain },
        { "combo box", lookAndFeel.getComboBoxFont (box), 13.0f, juce::Font::bold },
        { "label", lookAndFeel.getLabelFont (label), 12.5f, juce::Font::plain },
    };

    for (const auto& c : cases)
    {
        // Only the height, family name and style name are compared with makeFont's result for the
        // same height and style.
        const auto expected = makeFont (c.height, c.style);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.name;
        EXPECT_EQ (c.font.getTypefaceName(), expected.getTypefaceName()) << c.name;
        EXPECT_EQ (c.font.getTypefaceStyle(), expected.getTypefaceStyle()) << c.name;
    }
}

TEST (MakeFont, GivesARealTypefaceWithItsOwnMetricsInEveryStyle)
{
    const struct
    {
        int style;
        const char* styleName;
    } cases[] = { { juce::Font::plain, "Regular" }, { juce::Font::bold, "Bold" }, { juce::Font::italic, "Italic" } };

    for (const auto& c : cases)
    {
        const auto font = makeFont (12.0f, c.style);
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << c.styleName;
        // The framework's fallback for an unknown family has an empty name and an ascent of
        // the full height, which puts text off its place.
        EXPECT_TRUE (typeface->getName() == "Open Sans" || typeface->getName() == "Segoe UI") << typeface->getName();
        EXPECT_EQ (typeface->getStyle(), c.styleName);
        // An ascent between 0.6 and 0.95 of the height rules out the fallback face described
        // above, whose ascent is the full height.
        EXPECT_GT (typeface->getAscent(), 0.6f) << c.styleName;
        EXPECT_LT (typeface->getAscent(), 0.95f) << c.styleName;
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        // At 12 high, a width above 30 for eight letters shows that real glyph metrics are in use.
        EXPECT_GT (font.getStringWidthFloat ("Frequenz"), 30.0f) << c.styleName;
    }

    // Bold must set wider than plain, so the bold style maps to a face of its own.
    EXPECT_GT (makeFont (12.0f, juce::Font::bold).getStringWidthFloat ("Frequenz"),
               makeFont (12.0f, juce::Font::plain).getStringWidthFloat ("Frequenz"));
}

// The value box spans the full width at the bottom and is at most 20 high. A height of 118 gives a
// 98-high slider above a box at y 98, while heights of 15 or 20 leave the slider zero high and let
// the box fill everything.
TEST (VorlaLookAndFeel, PutsTheValueBoxAcrossTheBottomOfEverySlider)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> sliderBounds, textBoxBounds;
    } cases[] = {
        { 76, 118, { 0, 0, 76, 98 }, { 0, 98, 76, 20 } },
        { 76, 15, { 0, 0, 76, 0 }, { 0, 0, 76, 15 } },
        { 120, 20, { 0, 0, 120, 0 }, { 0, 0, 120, 20 } },
    };

    VorlaLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxAbove); // its own setting is ignored
        slider.setSize (c.width, c.height);
        const auto layout = lookAndFeel.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.sliderBounds) << c.width << " x " << c.height;
        EXPECT_EQ (layout.textBoxBounds, c.textBoxBounds) << c.width << " x " << c.height;
    }
}

TEST (VorlaLookAndFeel, DrawsTheValueArcFromTheMiddleOfASymmetricKnob)
{
    constexpr float quarterRight = juce::MathConstants<float>::pi / 8.0f; // between 12 o'clock and +10 dB
    const struct
    {
        double value;
        bool arcRight, arcLeft;
    } cases[] = { { 0.0, false, false }, { 10.0, true, false }, { -10.0, false, true } };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case, so every render starts from a new slider.
        KnobFixture fixture (-30.0, 30.0);
        fixture.knob.setValue (c.value, juce::dontSendNotification);
        const auto image = render (fixture.knob);
        if (c.value > 0.0)
            savePicture (image, "knob-plus10.png");

        // At +10 dB the arc ends at 2.25 pi, so it covers pi / 8 right of the top. At -10 dB it
        // ends at 1.75 pi and covers pi / 8 to the left instead. At 0 no arc is drawn on either
        // side.
        EXPECT_EQ (isValueArc (fixture.arcPixel (image, quarterRight)), c.arcRight) << c.value;
        EXPECT_EQ (isValueArc (fixture.arcPixel (image, -quarterRight)), c.arcLeft) << c.value;
        // The side without an arc must show the track: the left for 0 and +10, the right for -10.
        EXPECT_TRUE (isTrack (fixture.arcPixel (image, c.arcLeft ? quarterRight : -quarterRight))) << c.value;
    }
}

TEST (VorlaLookAndFeel, DrawsTheValueArcFromTheStartOfAnAsymmetricKnob)
{
    const float start = 1.25f * juce::MathConstants<float>::pi;
    const struct
    {
        double value;
        bool arcNearStart;
    } cases[] = { { -80.0, false }, { -60.0, true } };

    for (const auto& c : cases)
    {
        // With no middle in the range, the arc grows from the start angle. At -60 on -80 to 0 the
        // value is a quarter of the way, ending at 1.25 pi + 0.25 x 1.5 pi = 1.625 pi, so start +
        // 0.2 is covered; at -80 nothing is drawn.
        KnobFixture fixture (-80.0, 0.0);
        fixture.knob.setValue (c.value, juce::dontSendNotification);
        const auto image = render (fixture.knob);
        EXPECT_EQ (isValueArc (fixture.arcPixel (image, start + 0.2f)), c.arcNearStart) << c.value;
    }
}

TEST (VorlaLookAndFeel, ADisabledKnobShowsNoValueArcAndAGreyPointer)
{
    const struct
    {
        bool enabled;
        juce::uint32 pointer;
    } cases[] = { { true, 0xffffffff }, { false, 0xffa9bbd6 } };

    for (const auto& c : cases)
    {
        KnobFixture fixture (-30.0, 30.0);
        fixture.knob.setValue (10.0, juce::dontSendNotification);
        // The same +10 dB as above, so when enabled the arc covers pi / 8, and when disabled it
        // must be gone.
        fixture.knob.setEnabled (c.enabled);
        const auto image = render (fixture.knob);

        EXPECT_EQ (isValueArc (fixture.arcPixel (image, juce::MathConstants<float>::pi / 8.0f)), c.enabled);
        // The pointer at +10 dB points 45 degrees right of 12 o'clock; 15 units out from the centre
        // lies in its middle.
        const auto angle = juce::MathConstants<float>::pi / 4.0f;
        const auto pointer = image.getPixelAt (juce::roundToInt (fixture.centre.x + 15.0f * std::sin (angle)),
                                               juce::roundToInt (fixture.centre.y - 15.0f * std::cos (angle)));
        // The pointer colour must match exactly, with no tolerance as in isTrack.
        EXPECT_EQ (pointer.getARGB(), c.pointer) << (c.enabled ? "enabled" : "disabled");
    }
}

// Each case builds a fresh window and look-and-feel, and focus is only sought when the case asks
// for it.
TEST (VorlaLookAndFeel, OutlinesAComboBoxInAccentBlueOnlyWithKeyboardFocus)
{
    // A window needs a display; the framework would otherwise try whatever server runs as :0.
    SKIP_WITHOUT_DISPLAY ("keyboard focus needs a window on a display");

    const struct
    {
        bool focused, enabled;
        juce::uint32 outline;
    } cases[] = { { false, true, 0xff2f5f9e }, { true, true, 0xff2aa7ff }, { true, false, 0xff2f5f9e } };

    for (const auto& c : cases)
    {
        VorlaLookAndFeel lookAndFeel;
        juce::Component window;
        juce::ComboBox box;
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (200, 60);
        box.setBounds (10, 10, 150, 28);
        window.addAndMakeVisible (box);
        // With no style flags, addToDesktop gives the plain component a native peer, which
        // keyboard focus needs.
        window.addToDesktop (0);
        window.setVisible (true);
        if (c.focused)
        {
            // The window takes the X input focus only once it is mapped.
            box.setWantsKeyboardFocus (true);
            // Up to 200 rounds of draining the queue, grabbing focus and sleeping 10 ms, about 2
            // seconds at most. The loop stops as soon as the box or one of its children has focus.
            for (int i = 0; i < 200 && ! box.hasKeyboardFocus (true); ++i)
            {
                while (juce::dispatchNextMessageOnSystemQueue (true))
                {
                }
                box.grabKeyboardFocus();
                juce::Thread::sleep (10);
            }
        }
        // Set after focus is sought, so the disabled case starts focused and then loses it.
        box.setEnabled (c.enabled);

        // Disabling a focused control takes the focus away from it.
        ASSERT_EQ (box.hasKeyboardFocus (true), c.focused && c.enabled);
        const auto image = render (box);
        // Pixel (0, 14) lies on the left edge, halfway down the 28-high box, where the outline is
        // drawn.
        EXPECT_EQ (image.getPixelAt (0, 14).getARGB(), c.outline) << c.focused << c.enabled;
        // Detached before the look-and-feel leaves scope at the end of the iteration.
        window.setLookAndFeel (nullptr);
    }
}
