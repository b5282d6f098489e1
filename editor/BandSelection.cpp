/*
 * Keeps the editor's band controls in step with the band chosen in the display. timerCallback
 * works out the selected band and calls selectBand when it differs from the bound one, which
 * rebinds the knobs, switch and combo boxes to that band's parameters. Otherwise it redraws only
 * when a key built from the band's type, on state, slope and the set of used bands changes. Button
 * and delete clicks change a band's used parameter and the display's selection.
 */
#include "WellenbildmeisterEditor.h"

#include "Palette.h"

namespace
{
constexpr juce::uint8 usedButtonAlpha = 0x59;
constexpr float disabledAlpha = 0.35f;

// The knob fields in the order of the editor's knobs.
constexpr std::array<const char*, 7> knobFields { "freq", "gain", "q", "range", "thresh", "attack", "release" };

bool isCut (int type)
{
    return type == (int) FilterType::lowCut || type == (int) FilterType::highCut;
}
} // namespace

// Returns early for the current band. Every attachment is released before any new one is made, so
// no control is bound to two bands at once, and with band -1 all controls stay unbound.
void WellenbildmeisterEditor::selectBand (int band)
{
    if (band == currentBand)
        return;
    currentBand = band;

    for (auto& knob : knobs)
        knob.attachment.reset();
    activeAttachment.reset();
    typeAttachment.reset();
    slopeAttachment.reset();
    placeAttachment.reset();

    if (band >= 0)
    {
        using Apvts = juce::AudioProcessorValueTreeState;
        auto& apvts = eqProcessor.apvts;
        // knobs[i] binds to the field named at knobFields[i], so the two arrays must stay in the
        // same order.
        for (size_t i = 0; i < knobs.size(); ++i)
            knobs[i].attachment = std::make_unique<KnobAttachment> (apvts, bandParamId (band, knobFields[i]), knobs[i].slider);
        activeAttachment = std::make_unique<Apvts::ButtonAttachment> (apvts, bandParamId (band, "on"), activeButton);
        typeAttachment = std::make_unique<Apvts::ComboBoxAttachment> (apvts, bandParamId (band, "type"), typeCombo);
        slopeAttachment = std::make_unique<Apvts::ComboBoxAttachment> (apvts, bandParamId (band, "slope"), slopeCombo);
        placeAttachment = std::make_unique<Apvts::ComboBoxAttachment> (apvts, bandParamId (band, "place"), placeCombo);
    }
    else
    {
        // Unbound controls keep showing what they last showed, dimmed. A knob that was never
        // bound has only the slider's own raw number to show, so it shows nothing instead.
        for (auto& knob : knobs)
        {
            if (knob.slider.textFromValueFunction != nullptr)
                continue;
            knob.slider.textFromValueFunction = [] (double) { return juce::String(); };
            knob.slider.updateText();
        }
    }

    // Clearing the key makes the following timerCallback redraw even when nothing else has
    // changed.
    stateKey = {};
    timerCallback();
}

void WellenbildmeisterEditor::timerCallback()
{
    const int selected = display.selectedBand;
    // A selection that is out of range or on an unused band counts as none. Selecting band 3 and
    // then deleting it gives -1, and the controls unbind.
    const int band = selected >= 0 && selected < numBands && eqProcessor.isBandUsed (selected) ? selected : -1;
    if (band != currentBand)
    {
        // The recursion stops because selectBand sets currentBand before it calls back.
        selectBand (band); // runs this callback again, which does the update
        return;
    }

    // The slope belongs in the key: it decides whether a cut filter's Q knob is enabled.
    BandSnapshot snapshot;
    juce::String key;
    if (band >= 0)
    {
        snapshot = eqProcessor.getBandSnapshot (band);
        // Example: band 2, active, with type 1 and slope 0 gives "2|1|1|0", followed by one u or -
        // per band.
        key << band << '|' << snapshot.type << '|' << (snapshot.active ? '1' : '0') << '|' << snapshot.slope;
    }
    for (int i = 0; i < numBands; ++i)
        key << (eqProcessor.isBandUsed (i) ? 'u' : '-');

    // Timer ticks with no change return here without touching any control.
    if (key == stateKey)
        return;
    stateKey = key;

    const bool withBand = band >= 0;
    const bool gainAndDynamics = withBand && filterHasGain (snapshot.type);
    // Without a band the snapshot is default-built, but sixDbCut and the slope test only take
    // effect together with withBand.
    const bool sixDbCut = isCut (snapshot.type) && slopeDbPerOctave[(size_t) snapshot.slope] == 6;

    setControlEnabled (activeButton, withBand);
    setControlEnabled (deleteButton, withBand);
    setControlEnabled (typeCombo, withBand);
    setControlEnabled (placeCombo, withBand);
    setControlEnabled (slopeCombo, withBand && isCut (snapshot.type));
    setControlEnabled (knobs[0].slider, withBand);
    setControlEnabled (knobs[1].slider, gainAndDynamics);
    setControlEnabled (knobs[2].slider, withBand && ! sixDbCut);
    // Knobs 3 to 6, range through release, follow the gain knob: they are enabled only for types
    // that filterHasGain accepts.
    for (size_t i = 3; i < knobs.size(); ++i)
        setControlEnabled (knobs[i].slider, gainAndDynamics);

    for (auto& knob : knobs)
        knob.label.setAlpha (knob.slider.getAlpha());

    for (int i = 0; i < numBands; ++i)
    {
        auto& button = bandButtons[(size_t) i];
        const auto colour = bandColour (i);
        const bool used = eqProcessor.isBandUsed (i);
        button.setColour (juce::TextButton::buttonColourId, used ? colour.withAlpha (usedButtonAlpha) : palette::faintWhite);
        button.setColour (juce::TextButton::buttonOnColourId, colour);
        button.setColour (juce::TextButton::textColourOffId, used ? palette::white : palette::greyBlue);
        button.setColour (juce::TextButton::textColourOnId, palette::nearBlack);
        // dontSendNotification keeps this state change from firing the button's click handling.
        button.setToggleState (i == band, juce::dontSendNotification);
    }

    if (withBand)
    {
        content.accentColour = bandColour (band);
        // Band numbers are shown one-based, so band 0 reads "Band 1".
        content.hintText = "Band " + juce::String (band + 1)
                           + (snapshot.active ? juce::String() : juce::String::fromUTF8 (" · ausgeschaltet"))
                           + juce::String::fromUTF8 (" · Ziehen im Bild: Frequenz/Gain · Mausrad: Q · ") + altKeyName
                           + " ziehen: Dynamik";
    }
    else
    {
        content.accentColour = palette::darkBlue;
        content.hintText = {};
    }
    content.repaintSelection();
}

// A disabled control is also dimmed to 35 % opacity, and its label follows.
void WellenbildmeisterEditor::setControlEnabled (juce::Component& component, bool enabled)
{
    component.setEnabled (enabled);
    component.setAlpha (enabled ? 1.0f : disabledAlpha);
}

void WellenbildmeisterEditor::onBandButtonClick (int band)
{
    // A band that was removed comes back with all the settings it had.
    if (! eqProcessor.isBandUsed (band))
        display.setBandParameterGesture (band, "used", 1.0f);
    display.setSelectedBand (band);
}

void WellenbildmeisterEditor::onDeleteClick()
{
    const int band = display.selectedBand;
    // Nothing happens when no band is selected.
    if (band < 0)
        return;
    // Only the used flag goes to 0, so the band's other settings stay for when its button brings
    // it back.
    display.setBandParameterGesture (band, "used", 0.0f);
    display.setSelectedBand (-1);
}

void WellenbildmeisterEditor::onDisplayBandSelected (int band)
{
    // The display's choice rebinds the controls at once rather than waiting for the next timer
    // tick.
    selectBand (band);
}
