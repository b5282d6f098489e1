#pragma once

#include "EqDisplay.h"
#include "KnobRow.h"
#include "OutputMeter.h"
#include "QueuedWindowEvents.h"
#include "VorlaLookAndFeel.h"
#include "WellenbildmeisterProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in window. Every control lives in a fixed 1100 x 760 design space inside one
// content component, which is scaled uniformly to the window's width. The band controls are
// bound to the band that the EQ display has selected; a 66 ms timer follows that selection
// and keeps enabled states, band-button colours, hint and accent colour up to date.
class WellenbildmeisterEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit WellenbildmeisterEditor (WellenbildmeisterProcessor& processorToEdit);
    ~WellenbildmeisterEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 760;
    // Where the EQ display sits in the design space; the content leaves that area to it.
    static const juce::Rectangle<int> displayBounds;

    // Paints everything that is not a control: background, header, panels, accent strip and
    // hint line. It always has the design size; the editor scales it onto the window.
    class Content : public juce::Component
    {
    public:
        Content();
        ~Content() override;

        void paint (juce::Graphics& g) override;
        // The parts that do not depend on the band: background, header, panels, headings.
        void paintFrame (juce::Graphics& g) const;
        // The parts that follow the bound band: the accent strip and the hint line.
        void paintSelection (juce::Graphics& g) const;
        // Repaints only what paintSelection draws, after the editor changed accent or hint.
        void repaintSelection();
        // The radial background under everything, in the content's coordinates.
        juce::ColourGradient background() const;

        std::unique_ptr<juce::Drawable> badge; // empty when the embedded SVG gives no drawable
        juce::Rectangle<int> bandArea;         // written by the editor's resized
        juce::Rectangle<int> filterArea;
        juce::Rectangle<int> outputArea;
        int dynamicsHeadingX = 0;
        juce::String hintText;     // written by the editor's timer; empty without a band
        juce::Colour accentColour; // the bound band's colour, written by the editor's timer

    private:
        juce::Rectangle<float> accentStripArea() const;
        juce::Rectangle<int> hintArea() const;

        // What the frame's picture depends on besides the scale.
        struct FrameLayout
        {
            juce::Rectangle<int> bounds, bandArea, filterArea, outputArea;
            int dynamicsHeadingX = 0;

            bool operator!= (const FrameLayout& other) const
            {
                return bounds != other.bounds || bandArea != other.bandArea || filterArea != other.filterArea
                       || outputArea != other.outputArea || dynamicsHeadingX != other.dynamicsHeadingX;
            }
        };

        juce::Image frameCache; // paintFrame's picture at the physical pixel scale of the last paint
        float frameCacheScale = 0.0f;
        FrameLayout frameCacheLayout;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    // Binds the band controls to a band (0..7), or unbinds them (-1); nothing happens when
    // that band is already bound.
    void selectBand (int band);
    // Enables or disables a control and shows a disabled one dimmed.
    static void setControlEnabled (juce::Component& component, bool enabled);

    // The window's parts, in construction order; tests look at them directly.
    WellenbildmeisterProcessor& eqProcessor;
    VorlaLookAndFeel lookAndFeel;
    Content content;
    juce::TooltipWindow tooltipWindow { this, 600 };
    juce::HyperlinkButton websiteLink;
    EqDisplay display;
    juce::Label analyzerLabel, scaleLabel;
    std::array<juce::TextButton, 4> analyzerButtons, scaleButtons;
    std::unique_ptr<juce::ParameterAttachment> analyzerAttachment, scaleAttachment;
    std::array<juce::TextButton, numBands> bandButtons;
    juce::TextButton activeButton;
    juce::TextButton deleteButton;
    juce::ComboBox typeCombo, slopeCombo, placeCombo;
    juce::Label typeLabel, slopeLabel, placeLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> activeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment, slopeAttachment,
        placeAttachment;
    std::array<KnobRow, 7> knobs; // Frequenz, Gain, Q, Dynamik, Schwelle, Attack, Release
    KnobRow outputKnob;
    OutputMeter outputMeter;
    int currentBand = -2;  // the bound band, -1 for none; -2 until the first binding
    juce::String stateKey; // what the controls were last updated for

private:
    void setupToggleRow (std::array<juce::TextButton, 4>& buttons, juce::Label& label, const juce::String& labelText,
                         const juce::String& parameterId, std::unique_ptr<juce::ParameterAttachment>& attachment);
    void setupCombo (juce::ComboBox& box, const juce::String& parameterId, const juce::String& tooltip);
    void setupKnob (KnobRow& knob, const juce::String& labelText, const juce::String& tooltip);

    void onBandButtonClick (int band);
    void onDeleteClick();
    void onDisplayBandSelected (int band);

    // Window events that would otherwise wait in the X library's queue (an uncovered part of
    // the window unpainted until the pointer moves); open windows of the editor get them.
    QueuedWindowEvents queuedWindowEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WellenbildmeisterEditor)
};
