#include "WellenbildmeisterEditor.h"

#include "ProductInfo.h"

WellenbildmeisterEditor::WellenbildmeisterEditor (WellenbildmeisterProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit), eqProcessor (processorToEdit)
{
    setResizable (true, true);
    setResizeLimits (designWidth * 3 / 4, designHeight * 3 / 4, designWidth * 2, designHeight * 2);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize (designWidth, designHeight);
}

WellenbildmeisterEditor::~WellenbildmeisterEditor() = default;

void WellenbildmeisterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff061430));

    const auto scale = (float) getWidth() / (float) designWidth;
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setColour (juce::Colour (0xff8fd0ff));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText (eqProcessor.getName(), 0, 300, designWidth, 40, juce::Justification::centred);
    g.setColour (juce::Colour (0xffa9bbd6));
    g.setFont (juce::Font (14.0f));
    g.drawText (juce::String ("Version ") + productInfo::version, 0, 340, designWidth, 24, juce::Justification::centred);
}

juce::AudioProcessorEditor* WellenbildmeisterProcessor::createEditor()
{
    return new WellenbildmeisterEditor (*this);
}
