#include "EqDisplay.h"

namespace
{
const juce::Colour panelTop (0xff081a3a);
const juce::Colour panelBottom (0xff040c1e);
const juce::Colour frameColour (0xff1d3b66);
constexpr float panelCornerSize = 12.0f;
} // namespace

void EqDisplay::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, height, false));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, panelCornerSize);

    g.setColour (frameColour);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f),
                            panelCornerSize, 1.0f);
}
