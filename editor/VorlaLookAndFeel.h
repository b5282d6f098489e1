#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one place every painted and control font of the editor comes from. styleFlags are the
// framework's Font flags (plain, bold, italic). Uses "Segoe UI" where the system has it, and
// otherwise the Open Sans faces built into the program, so the editor looks the same on
// every machine.
juce::Font makeFont (float height, int styleFlags);

// The editor's dark-blue appearance for the framework's controls: palette, fonts, combo
// boxes, rotary knobs and the slider layout with the value box underneath.
class VorlaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VorlaLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
};
