#include "WellenbildmeisterEditor.h"

#include "Palette.h"
#include "VorlaBadge.h"

#include <cmath>

namespace
{
constexpr float panelCornerSize = 12.0f;
// The EQ display's panel is opaque inside its rounded corners. The area left to it keeps a
// margin from its edges, so that at any scale the pixels under its anti-aliased edge get
// the whole background.
constexpr int displayCornerSize = 12;
constexpr int displayEdgeMargin = 2;
constexpr float maximumCachedScale = 4.0f; // beyond that the frame is painted directly
constexpr float textLeft = 122.0f;         // the badge's right edge plus 16

const char* const titleText = "DIVORAROREZ ODURODAVODIVUVUVA";
const char* const subtitleText = "Ravorerived Equalizer – acht Bänder, statisch oder dynamisch";
const char* const noBandHint = "Kein Band ausgewählt – Doppelklick in die Kurve oder auf eine Nummer klicken";

std::unique_ptr<juce::Drawable> makeBadge()
{
    const auto svgText = juce::String::fromUTF8 (VorlaBadge::vorlabadge_svg, VorlaBadge::vorlabadge_svgSize);
    if (auto svg = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*svg);
    return nullptr;
}
} // namespace

WellenbildmeisterEditor::Content::Content()
    : badge (makeBadge())
    , accentColour (0x00000000)
{
}

WellenbildmeisterEditor::Content::~Content() = default;

void WellenbildmeisterEditor::Content::paint (juce::Graphics& g)
{
    // The frame is the costliest part of the picture and changes only with the scale, so it is
    // kept as an image at the physical pixel scale. It is drawn from there only where that
    // comes out pixel for pixel: the scale and its inverse must cancel exactly.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool cacheable = scale > 0.0f && scale <= maximumCachedScale && scale * (1.0f / scale) == 1.0f;
    const FrameLayout layout { getLocalBounds(), bandArea, filterArea, outputArea, dynamicsHeadingX };

    if (! cacheable)
    {
        paintFrame (g);
    }
    else
    {
        if (frameCache.isNull() || frameCacheScale != scale || frameCacheLayout != layout)
        {
            frameCache = juce::Image (juce::Image::RGB, juce::roundToInt (std::ceil ((float) getWidth() * scale)),
                                      juce::roundToInt (std::ceil ((float) getHeight() * scale)), true);
            juce::Graphics cacheGraphics (frameCache);
            cacheGraphics.addTransform (juce::AffineTransform::scale (scale));
            paintFrame (cacheGraphics);
            frameCacheScale = scale;
            frameCacheLayout = layout;
        }
        g.drawImageTransformed (frameCache, juce::AffineTransform::scale (1.0f / scale));
    }

    paintSelection (g);
}

void WellenbildmeisterEditor::Content::paintFrame (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The radial background is the costliest part of the picture, so it is filled only where
    // it shows: not under the display's opaque panel, and plainly where it has reached its
    // edge colour.
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto displayArea = WellenbildmeisterEditor::displayBounds;
        g.excludeClipRegion (displayArea.reduced (displayCornerSize, displayEdgeMargin));
        g.excludeClipRegion (displayArea.reduced (displayEdgeMargin, displayCornerSize));

        const float radius = h * 0.8f;
        g.setColour (palette::nearBlack);
        g.fillRect (0.0f, radius, w, h - radius);

        g.setGradientFill (background());
        g.fillRect (0.0f, 0.0f, w, radius);
    }

    juce::ColourGradient topStrip (palette::yellow, 0.0f, 0.0f, palette::accentBlue, w, 0.0f, false);
    topStrip.addColour (0.5, palette::orange);
    g.setGradientFill (topStrip);
    g.fillRect (0.0f, 0.0f, w, 3.0f);

    if (badge != nullptr)
        badge->drawWithin (g, { 18.0f, 12.0f, 88.0f, 88.0f }, juce::RectanglePlacement::centred, 1.0f);

    const auto makerFont = makeFont (38.0f, juce::Font::bold).withExtraKerningFactor (-0.01f);
    juce::AttributedString maker;
    maker.setJustification (juce::Justification::left);
    maker.setLineSpacing (0.0f);
    maker.append ("Vorla ", makerFont, palette::white);
    maker.append ("Vaze", makerFont, palette::accentBlue);
    maker.setWordWrap (juce::AttributedString::none);
    maker.draw (g, { textLeft, 12.0f, 260.0f, 48.0f });

    // The title stands centred in a block at least 208 wide, with a rule on either side.
    const auto titleFont = makeFont (13.5f, juce::Font::bold).withExtraKerningFactor (0.3f);
    juce::GlyphArrangement titleGlyphs;
    titleGlyphs.addLineOfText (titleFont, titleText, 0.0f, 0.0f);
    const float titleWidth = titleGlyphs.getBoundingBox (0, -1, true).getWidth();
    const float blockWidth = juce::jmax (titleWidth + 64.0f, 208.0f);
    const float titleX = textLeft + (blockWidth - titleWidth) * 0.5f;
    const float rightRuleX = titleX + titleWidth + 8.0f;
    g.setColour (palette::ruleBlue);
    g.fillRect (textLeft, 68.0f, juce::jmax (titleX - 130.0f, 6.0f), 1.0f);
    g.fillRect (rightRuleX, 68.0f, juce::jmax (textLeft + blockWidth - rightRuleX, 6.0f), 1.0f);
    g.setColour (palette::lightBlue);
    g.setFont (titleFont);
    g.drawSingleLineText (titleText, juce::roundToInt (titleX), 73);

    g.setColour (palette::greyBlue);
    g.setFont (makeFont (12.0f, juce::Font::italic));
    g.drawText (juce::String::fromUTF8 (subtitleText), juce::Rectangle<float> (textLeft, 78.0f, 380.0f, 18.0f),
                juce::Justification::centredLeft, true);

    for (const auto& area : { bandArea, filterArea, outputArea })
    {
        const auto panel = area.toFloat();
        g.setColour (palette::nearBlack.withAlpha (0.55f));
        g.fillRoundedRectangle (panel, panelCornerSize);
        g.setColour (palette::darkBlue);
        g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, juce::jmax (panel.getWidth() - 1.0f, 0.0f),
                                juce::jmax (panel.getHeight() - 1.0f, 0.0f), panelCornerSize, 1.0f);
    }

    const auto headingFont = makeFont (11.5f, juce::Font::bold).withExtraKerningFactor (0.3f);
    const auto drawSectionHeading = [&g, &headingFont] (const char* text, float x, float y, float width) {
        g.setColour (palette::lightBlue);
        g.setFont (headingFont);
        g.drawText (text, juce::Rectangle<float> (x, y, width, 16.0f), juce::Justification::centredLeft, true);
    };
    const auto headingY = (float) filterArea.getY() + 8.0f;
    drawSectionHeading ("BAND", (float) bandArea.getX() + 14.0f, (float) bandArea.getY() + 8.0f, 200.0f);
    drawSectionHeading ("FILTER", (float) filterArea.getX() + 14.0f, headingY, 200.0f);
    drawSectionHeading ("DYNAMIK", (float) dynamicsHeadingX, headingY, 200.0f);
    drawSectionHeading ("AUSGANG", (float) outputArea.getX() + 14.0f, (float) outputArea.getY() + 8.0f, 100.0f);

    g.setColour (palette::darkBlue);
    g.fillRect (dynamicsHeadingX - 12, filterArea.getY() + 14, 1, filterArea.getHeight() - 28);
}

juce::ColourGradient WellenbildmeisterEditor::Content::background() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    juce::ColourGradient gradient (palette::panelBlue, w * 0.5f, 0.0f, palette::nearBlack, w * 0.5f, h * 0.8f, true);
    gradient.addColour (0.55, palette::deepBlue);
    return gradient;
}

juce::Rectangle<float> WellenbildmeisterEditor::Content::accentStripArea() const
{
    return { (float) bandArea.getX() + 14.0f, (float) bandArea.getY() + 1.0f, (float) bandArea.getWidth() - 28.0f, 2.5f };
}

juce::Rectangle<int> WellenbildmeisterEditor::Content::hintArea() const
{
    const int strip = juce::jmin (filterArea.getHeight(), 30);
    return { filterArea.getX() + 14, filterArea.getBottom() - strip + 4, juce::jmax (filterArea.getWidth() - 28, 0),
             juce::jmax (strip - 8, 0) };
}

void WellenbildmeisterEditor::Content::repaintSelection()
{
    // The pixels of the anti-aliased edges too, at any scale.
    repaint (accentStripArea().getSmallestIntegerContainer().expanded (1));
    repaint (hintArea().expanded (1));
}

void WellenbildmeisterEditor::Content::paintSelection (juce::Graphics& g) const
{
    g.setColour (accentColour);
    g.fillRoundedRectangle (accentStripArea(), 1.25f);

    if (hintText.isNotEmpty())
    {
        g.setColour (palette::paleBlue);
        g.setFont (makeFont (12.0f, juce::Font::plain));
    }
    else
    {
        g.setColour (palette::greyBlue);
        g.setFont (makeFont (12.0f, juce::Font::italic));
    }
    g.drawText (hintText.isNotEmpty() ? hintText : juce::String::fromUTF8 (noBandHint), hintArea(),
                juce::Justification::centred, true);
}
