#include "WellenbildmeisterEditor.h"

// A toggle row: a label and four buttons showing the four choices of a global choice
// parameter. The buttons never toggle themselves; the lit one follows the parameter.
void WellenbildmeisterEditor::setupToggleRow (std::array<juce::TextButton, 4>& buttons, juce::Label& label,
                                              const juce::String& labelText, const juce::String& parameterId,
                                              std::unique_ptr<juce::ParameterAttachment>& attachment)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    content.addAndMakeVisible (label);

    auto* parameter = eqProcessor.apvts.getParameter (parameterId);
    jassert (parameter != nullptr);

    const auto showValue = [&buttons] (float value) {
        const int choice = juce::roundToInt (value);
        for (int i = 0; i < (int) buttons.size(); ++i)
            buttons[(size_t) i].setToggleState (i == choice, juce::dontSendNotification);
    };
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, showValue, nullptr);

    const auto choices = parameter->getAllValueStrings();
    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        auto& button = buttons[(size_t) i];
        button.setButtonText (i < choices.size() ? choices[i] : juce::String());
        button.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0)
                                  | (i < (int) buttons.size() - 1 ? juce::Button::ConnectedOnRight : 0));
        // Setting the value it already has makes no gesture (the framework checks).
        button.onClick = [rowAttachment = attachment.get(), i] { rowAttachment->setValueAsCompleteGesture ((float) i); };
        content.addAndMakeVisible (button);
    }

    attachment->sendInitialUpdate();
}

// Items get the IDs 1..n in choice order, which is what a combo box attachment expects.
void WellenbildmeisterEditor::setupCombo (juce::ComboBox& box, const juce::String& parameterId,
                                          const juce::String& tooltip)
{
    auto* parameter = eqProcessor.apvts.getParameter (parameterId);
    jassert (parameter != nullptr);

    box.addItemList (parameter->getAllValueStrings(), 1);
    box.setTooltip (tooltip);
    content.addAndMakeVisible (box);
}

// Range, value and value texts come from the parameter once the knob is attached.
void WellenbildmeisterEditor::setupKnob (KnobRow& knob, const juce::String& labelText, const juce::String& tooltip)
{
    auto& slider = knob.slider;
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 92, 18);
    slider.setTooltip (tooltip);
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    content.addAndMakeVisible (slider);

    knob.label.setText (labelText, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    content.addAndMakeVisible (knob.label);
}
