/*
 * Supplies the editor's fonts and the drawing of its controls. makeFont resolves its typefaces
 * once, through a function-local static, and picks either the system's Segoe UI or an embedded
 * Open Sans face that matches the style. The look-and-feel sets the palette's colours on the
 * framework's colour ids in its constructor and hands out fixed-size fonts through makeFont. It
 * draws combo boxes and rotary knobs itself, and getSliderLayout puts the value box under the
 * knob.
 */
#include "VorlaLookAndFeel.h"

#include "Palette.h"
#include "VorlaFonts.h"

namespace
{
// The typefaces makeFont hands out: resolved once, on first use.
struct EditorTypefaces
{
    // The system's font names are searched once. All three embedded faces are loaded whether or
    // not Segoe UI turns up, although they are used only when it is missing.
    EditorTypefaces()
        : systemHasSegoe (juce::Font::findAllTypefaceNames().contains ("Segoe UI"))
        , regular (load (VorlaFonts::OpenSansRegular_ttf, VorlaFonts::OpenSansRegular_ttfSize))
        , bold (load (VorlaFonts::OpenSansBold_ttf, VorlaFonts::OpenSansBold_ttfSize))
        , italic (load (VorlaFonts::OpenSansItalic_ttf, VorlaFonts::OpenSansItalic_ttfSize))
    {
    }

    // Builds a typeface from font-file bytes compiled into the program; size is the byte count of
    // that data.
    static juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    // Bold wins over italic, so bold | italic gives the bold face because there is no bold-italic
    // face. Underlined or plain flags alone give the regular face.
    const juce::Typeface::Ptr& forStyle (int styleFlags) const
    {
        if ((styleFlags & juce::Font::bold) != 0)
            return bold;
        return (styleFlags & juce::Font::italic) != 0 ? italic : regular;
    }

    // Decides, for every makeFont call, whether the system font is used at all.
    const bool systemHasSegoe;
    const juce::Typeface::Ptr regular, bold, italic;
};
} // namespace

// With Segoe UI present, the style comes from the font name plus the flags. Otherwise the typeface
// object fixes the style, and only height and underline are set on top of it.
juce::Font makeFont (float height, int styleFlags)
{
    // A function-local static is built on the first call, on whichever thread makes it, and C++
    // initialises it exactly once even if first calls overlap.
    static const EditorTypefaces typefaces;

    if (typefaces.systemHasSegoe)
        return juce::Font ("Segoe UI", height, styleFlags);

    // A font made from a typeface object carries that face's style, so bold and italic take effect
    // only through forStyle.
    juce::Font font (typefaces.forStyle (styleFlags));
    font.setHeight (height);
    // Underline is not part of the face, so it is copied from the flags separately.
    font.setUnderline ((styleFlags & juce::Font::underlined) != 0);
    return font;
}

namespace
{
// Stroke width shared by the knob's track and its value arc. The knob body's radius subtracts the
// same 5 plus a 4-pixel gap.
constexpr float knobTrackThickness = 5.0f;
} // namespace

// Colours are set once here; controls read them through the framework's colour lookup each time
// they paint.
VorlaLookAndFeel::VorlaLookAndFeel()
{
    using namespace juce;
    using namespace palette;

    setColour (Slider::textBoxTextColourId, paleBlue);
    setColour (Slider::textBoxOutlineColourId, Colours::transparentBlack);
    setColour (Slider::textBoxBackgroundColourId, Colours::transparentBlack);
    // Selected text in the value box gets the accent colour at 40 % opacity.
    setColour (Slider::textBoxHighlightColourId, accentBlue.withAlpha (0.4f));
    setColour (Label::textColourId, lightBlue);
    setColour (Label::textWhenEditingColourId, white);
    setColour (TextEditor::focusedOutlineColourId, accentBlue);
    setColour (TextEditor::backgroundColourId, nearBlack);
    setColour (CaretComponent::caretColourId, white);
    // Buttons that are not toggled get a near-transparent white wash over whatever lies behind
    // them.
    setColour (TextButton::buttonColourId, faintWhite);
    setColour (TextButton::buttonOnColourId, accentBlue);
    setColour (TextButton::textColourOffId, paleBlue);
    setColour (TextButton::textColourOnId, white);
    setColour (ComboBox::outlineColourId, outlineBlue);
    setColour (ComboBox::textColourId, white);
    setColour (ComboBox::arrowColourId, lightBlue);
    setColour (PopupMenu::backgroundColourId, nearBlack);
    setColour (PopupMenu::textColourId, paleBlue);
    setColour (PopupMenu::highlightedBackgroundColourId, accentBlue);
    setColour (PopupMenu::highlightedTextColourId, white);
    setColour (PopupMenu::headerTextColourId, lightBlue);
    setColour (TooltipWindow::backgroundColourId, nearBlack);
    setColour (TooltipWindow::textColourId, paleBlue);
    setColour (TooltipWindow::outlineColourId, outlineBlue);
}

juce::Font VorlaLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont (13.0f, juce::Font::bold);
}

juce::Font VorlaLookAndFeel::getPopupMenuFont()
{
    return makeFont (14.0f, juce::Font::plain);
}

// Draws only the body, the outline and the arrow. The press flag and the button rectangle are
// ignored, and the box's own label draws the text.
void VorlaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    // The half-pixel inset puts the 1-pixel outline on pixel centres, and jmax keeps sizes
    // non-negative. For example, a 188 x 28 box gives a 187 x 27 rectangle at (0.5, 0.5).
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (width - 1, 0),
                                       (float) juce::jmax (height - 1, 0));
    constexpr float cornerSize = 6.0f;

    g.setGradientFill (juce::ColourGradient (palette::panelBlue, 0.0f, 0.0f, palette::deepBlue, 0.0f,
                                             (float) height, false));
    g.fillRoundedRectangle (area, cornerSize);

    // The outline lights up only while the box or one of its children has keyboard focus and the
    // box is enabled.
    const bool focused = box.hasKeyboardFocus (true) && box.isEnabled();
    g.setColour (focused ? palette::accentBlue : palette::outlineBlue);
    g.drawRoundedRectangle (area, cornerSize, 1.0f);

    // The arrow is centred 16 pixels in from the right edge and halfway down: a downward triangle
    // 9 pixels wide and 5 tall.
    const float cx = (float) width - 16.0f;
    const float cy = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.5f, cy - 2.0f, cx + 4.5f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (palette::lightBlue);
    g.fillPath (arrow);
}

juce::Font VorlaLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (13.0f, juce::Font::bold);
}

juce::Font VorlaLookAndFeel::getLabelFont (juce::Label&)
{
    return makeFont (12.5f, juce::Font::plain);
}

// Paints the track over the full rotary range, a gradient value arc from the origin to the current
// angle, the knob body with a hover outline, and a rotated pointer.
void VorlaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider& slider)
{
    // A 3-pixel margin on each side. A 72 x 98 knob area gives 66 x 92, radius 33 and arc radius
    // 30.5, so the outer edge of the 5-pixel stroke lands on the radius.
    const float areaWidth = (float) juce::jmax (width - 6, 0);
    const float areaHeight = (float) juce::jmax (height - 6, 0);
    const float cx = (float) (x + 3) + areaWidth * 0.5f;
    const float cy = (float) (y + 3) + areaHeight * 0.5f;
    const float radius = juce::jmin (areaWidth, areaHeight) * 0.5f;
    const float arcRadius = radius - 2.5f;
    // sliderPosProportional runs 0..1, so 0.5 lands halfway between the start and end angles.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType arcStroke (knobTrackThickness, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (palette::darkBlue);
    g.strokePath (track, arcStroke);

    // Ranges symmetric about zero (gains, dynamics, output) grow their arc from the middle.
    const double minimum = slider.getMinimum();
    const double maximum = slider.getMaximum();
    // Symmetric means a minimum below zero and minimum + maximum within 1e-6 of zero, as in
    // -18..18. Ranges such as 0..10 or -24..6 grow from rotaryStartAngle.
    const bool symmetric = minimum < 0.0 && std::abs (minimum + maximum) < 1.0e-6;
    const float origin = symmetric ? (rotaryStartAngle + rotaryEndAngle) * 0.5f : rotaryStartAngle;

    // Within 0.01 radian of the origin no value arc is drawn, so a centred gain knob shows only
    // its track. A disabled slider never shows one.
    if (slider.isEnabled() && std::abs (angle - origin) > 0.01f)
    {
        juce::Path valueArc;
        // jmin and jmax order the two angles, because a value below the centre lies before the
        // origin.
        valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, juce::jmin (origin, angle),
                                juce::jmax (origin, angle), true);
        // The gradient runs diagonally across the knob's bounding square, yellow at lower left to
        // orange at upper right, whatever the value.
        g.setGradientFill (juce::ColourGradient (palette::yellow, cx - radius, cy + radius, palette::orange,
                                                 cx + radius, cy - radius, false));
        g.strokePath (valueArc, arcStroke);
    }

    // Leaves the 5-pixel track plus a 4-pixel gap between arc and body; radius 33 gives a body
    // radius of 24.
    const float knobRadius = radius - 5.0f - 4.0f;
    const juce::Rectangle<float> knob (cx - knobRadius, cy - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius);
    g.setGradientFill (juce::ColourGradient (palette::panelBlue.brighter (0.25f), cx, cy - knobRadius,
                                             palette::nearBlack, cx, cy + knobRadius, false));
    g.fillEllipse (knob);

    g.setColour (slider.isMouseOverOrDragging() ? palette::accentBlue : palette::outlineBlue);
    g.drawEllipse (knob, 1.0f);

    juce::Path pointer;
    // The pointer is built pointing straight up from the origin: 3 pixels wide, starting 3 pixels
    // inside the rim and 0.55 of the radius long. Rotating by angle and then translating to the
    // centre places it, so angle 0 points up.
    pointer.addRoundedRectangle (-1.5f, 3.0f - knobRadius, 3.0f, 0.55f * knobRadius, 1.5f);
    g.setColour (slider.isEnabled() ? palette::white : palette::greyBlue);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

// The text box takes the bottom 20 pixels, or the whole height for sliders shorter than that. A
// 118-pixel slider gets 98 for the knob and 20 for the box.
juce::Slider::SliderLayout VorlaLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int width = slider.getWidth();
    const int height = slider.getHeight();
    const int textHeight = juce::jmin (height, 20);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, width, height - textHeight };
    layout.textBoxBounds = { 0, height - textHeight, width, textHeight };
    return layout;
}
