/*
 * Tests how the editor binds its band controls to one band and keeps them in step with the
 * processor's parameters. Each test fills a processor through the testing_helpers setters, opens
 * the editor through EditorFixture and then drives it by parameter changes, clicks on its buttons
 * or the display's selection. Changes made as a host would make them are only seen after a call to
 * timerCallback, which stands in for one tick of the editor's timer. The helpers read the controls
 * back as a pattern of enabled states, a list of shown texts or an all-or-none check of the
 * attachments.
 */
#include "EditorFixture.h"

#include <gtest/gtest.h>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
// The fixed tail of every hint, after "Band N" and, for a switched-off band, after the
// switched-off note.
const juce::String hintTail = juce::String::fromUTF8 (" · Ziehen im Bild: Frequenz/Gain · Mausrad: Q · Alt ziehen: Dynamik");

// The band controls in a fixed order, for tables of enabled states.
std::vector<juce::Component*> bandControls (WellenbildmeisterEditor& e)
{
    // The first five are the buttons and combo boxes; the knob sliders follow in the editor's own
    // order. controlNames must name them in exactly this order.
    std::vector<juce::Component*> controls { &e.activeButton, &e.deleteButton, &e.typeCombo, &e.placeCombo,
                                             &e.slopeCombo };
    for (auto& knob : e.knobs)
        controls.push_back (&knob.slider);
    return controls;
}

// Twelve names: five for the buttons and combo boxes, seven for the knobs. Only used to label
// failed expectations.
const char* const controlNames[] = { "Aktiv", "Löschen", "Typ", "Kanal", "Steilheit", "Frequenz",
                                     "Gain", "Q", "Dynamik", "Schwelle", "Attack", "Release" };

// "1" for an enabled control, "0" for a disabled one, in the order of bandControls. Checks on
// the way that each control's alpha and its knob label's alpha go with its state.
std::string enabledPattern (WellenbildmeisterEditor& e)
{
    std::string pattern;
    const auto controls = bandControls (e);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const bool enabled = controls[i]->isEnabled();
        // A disabled control is dimmed to an alpha of 89/255, about 0.35; an enabled one is fully
        // opaque.
        EXPECT_FLOAT_EQ (controls[i]->getAlpha(), enabled ? 1.0f : 89.0f / 255.0f) << controlNames[i];
        pattern += enabled ? '1' : '0';
    }
    for (auto& knob : e.knobs)
    {
        // A knob's label follows its slider's dimming but stays enabled itself.
        EXPECT_FLOAT_EQ (knob.label.getAlpha(), knob.slider.getAlpha()) << knob.label.getText();
        EXPECT_TRUE (knob.label.isEnabled()) << knob.label.getText();
    }
    return pattern;
}

// What the band knobs' value boxes and the three combo boxes show, in that order.
std::vector<juce::String> shownValues (WellenbildmeisterEditor& e)
{
    // Knob value boxes first, then the type, slope and place combo boxes. This differs from the
    // order of bandControls.
    std::vector<juce::String> texts;
    for (auto& knob : e.knobs)
        texts.push_back (valueBox (knob.slider).getText());
    for (auto* combo : { &e.typeCombo, &e.slopeCombo, &e.placeCombo })
        texts.push_back (combo->getText());
    return texts;
}

// True when every attachment exists. A mixed state fails the test, so a false result always means
// that no control is bound.
bool isBound (const WellenbildmeisterEditor& e)
{
    bool all = e.activeAttachment && e.typeAttachment && e.slopeAttachment && e.placeAttachment;
    bool none = ! e.activeAttachment && ! e.typeAttachment && ! e.slopeAttachment && ! e.placeAttachment;
    for (const auto& knob : e.knobs)
    {
        all = all && knob.attachment != nullptr;
        none = none && knob.attachment == nullptr;
    }
    // Guards against a half-done rebind, where some controls would still edit the old band.
    EXPECT_TRUE (all || none) << "some controls bound, others not";
    return all;
}
} // namespace

TEST (BandSelection, BuildsTheStateKeyFromBandTypeOnStateSlopeAndUsedFlags)
{
    // Each case builds its own processor state, because the state has to be in place before the
    // editor opens.
    const struct
    {
        const char* name;
        std::function<void (WellenbildmeisterProcessor&)> setUp;
        const char* key;
    } cases[] = {
        { "no band", [] (auto&) {}, "--------" },
        { "bell on band 3, band 6 used",
          [] (auto& p) {
              useBand (p, 2, FilterType::bell, 400.0f);
              useBand (p, 5, FilterType::bell, 5000.0f);
          },
          "2|0|1|3--u--u--" },
        { "band 3 switched off",
          [] (auto& p) {
              useBand (p, 2, FilterType::bell, 400.0f);
              setPlain (p, bandParamId (2, "on"), 0.0f);
          },
          "2|0|0|3--u-----" },
        { "high cut at 6 dB/Okt on band 8",
          [] (auto& p) {
              useBand (p, 7, FilterType::highCut, 9000.0f);
              setPlain (p, bandParamId (7, "slope"), 0.0f);
          },
          "7|4|1|0-------u" },
    };

    for (const auto& c : cases)
    {
        EditorFixture f;
        c.setUp (f.processor);
        auto& e = f.openEditor();
        EXPECT_EQ (e.stateKey, c.key) << c.name;
        // A tick with nothing changed must leave the key as it was after opening.
        e.timerCallback();
        EXPECT_EQ (e.stateKey, c.key) << c.name;
    }
}

TEST (BandSelection, EnablesAndDimsTheControlsByTypeAndSlope)
{
    const struct
    {
        FilterType type;
        // Combo positions run from 0; the patterns assume that index 0 is 6 dB/Okt.
        int slope;           // index into slopeDbPerOctave
        const char* enabled; // in the order of controlNames
    } cases[] = {
        { FilterType::bell, 3, "111101111111" },
        { FilterType::lowShelf, 3, "111101111111" },
        { FilterType::highShelf, 3, "111101111111" },
        { FilterType::lowCut, 3, "111111010000" },
        { FilterType::highCut, 3, "111111010000" },
        { FilterType::notch, 3, "111101010000" },
        { FilterType::bandPass, 3, "111101010000" },
        { FilterType::lowCut, 1, "111111010000" },
        { FilterType::lowCut, 0, "111111000000" },
        { FilterType::highCut, 0, "111111000000" },
        { FilterType::bell, 0, "111101111111" },
    };

    EditorFixture f;
    useBand (f.processor, 2, FilterType::bell, 400.0f);
    auto& e = f.openEditor();
    ASSERT_EQ (e.currentBand, 2);

    for (const auto& c : cases)
    {
        // Host automation, picked up by one tick.
        setPlain (f.processor, bandParamId (2, "type"), (float) c.type);
        setPlain (f.processor, bandParamId (2, "slope"), (float) c.slope);
        // The enabled states change only once the editor sees the new type and slope on its tick.
        e.timerCallback();
        EXPECT_EQ (enabledPattern (e), c.enabled)
            << "type " << (int) c.type << ", " << slopeDbPerOctave[(size_t) c.slope] << " dB/Okt";
    }

    // Without a band every band control is disabled and dimmed.
    e.display.setSelectedBand (-1);
    EXPECT_EQ (enabledPattern (e), "000000000000");
}

// The slope is part of the state key, so a change of the slope alone must be enough to refresh the
// controls.
TEST (BandSelection, ASlopeChangeAloneReachesTheQKnobWithinOneTick)
{
    EditorFixture f;
    useBand (f.processor, 0, FilterType::lowCut, 80.0f);
    setPlain (f.processor, bandParamId (0, "slope"), 1.0f); // 12 dB/Okt
    auto& e = f.openEditor();
    // knobs[2] is the Q knob, as in controlNames.
    EXPECT_TRUE (e.knobs[2].slider.isEnabled());

    setPlain (f.processor, bandParamId (0, "slope"), 0.0f); // 6 dB/Okt: Q means nothing
    e.timerCallback();
    EXPECT_FALSE (e.knobs[2].slider.isEnabled());
    EXPECT_FLOAT_EQ (e.knobs[2].label.getAlpha(), 89.0f / 255.0f);

    // Slope index 5 is one of the steeper slopes, where Q applies again.
    setPlain (f.processor, bandParamId (0, "slope"), 5.0f);
    e.timerCallback();
    EXPECT_TRUE (e.knobs[2].slider.isEnabled());
}

TEST (BandSelection, ColoursTheBandButtonsAndLightsTheSelectedOne)
{
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f);
    useBand (f.processor, 6, FilterType::notch, 12000.0f);
    auto& e = f.openEditor();
    ASSERT_EQ (e.currentBand, 1);

    // Unused buttons get a faint white fill and the light text colour. Used ones get their band
    // colour at alpha 0x59 and white text. Every button's "on" colours are the same for all bands.
    for (int i = 0; i < numBands; ++i)
    {
        const auto& button = e.bandButtons[(size_t) i];
        const bool used = i == 1 || i == 6;
        const juce::Colour colour (bandColours[(size_t) i]);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId),
                   used ? colour.withAlpha ((juce::uint8) 0x59) : juce::Colour (0x14ffffff))
            << i;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), colour) << i;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId),
                   juce::Colour (used ? 0xffffffff : 0xffa9bbd6))
            << i;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff061430)) << i;
        EXPECT_EQ (button.getToggleState(), i == 1) << i;
    }
    // Pins band index 6's used fill, its band colour at alpha 0x59, as one ARGB value.
    EXPECT_EQ (e.bandButtons[6].findColour (juce::TextButton::buttonColourId).getARGB(), 0x593fd0c0u);

    // The band buttons show the selection as it moves.
    e.display.setSelectedBand (6);
    for (int i = 0; i < numBands; ++i)
        EXPECT_EQ (e.bandButtons[(size_t) i].getToggleState(), i == 6) << i;
}

TEST (BandSelection, WritesTheHintAndAccentColourOfTheBoundBand)
{
    EditorFixture f;
    useBand (f.processor, 2, FilterType::bell, 400.0f);
    auto& e = f.openEditor();

    // The hint counts bands from 1, so band index 2 reads "Band 3". The accent is that band's
    // colour.
    EXPECT_EQ (e.content.hintText, "Band 3" + hintTail);
    EXPECT_EQ (e.content.accentColour, juce::Colour (0xffff6b8a));

    // Switched off by the host: the hint says so within one tick; the controls stay usable.
    setPlain (f.processor, bandParamId (2, "on"), 0.0f);
    EXPECT_FALSE (e.activeButton.getToggleState()); // through its attachment, at once
    e.timerCallback();
    EXPECT_EQ (e.content.hintText, "Band 3" + juce::String::fromUTF8 (" · ausgeschaltet") + hintTail);
    // A bell that is switched off keeps the bell pattern; only the hint changes.
    EXPECT_EQ (enabledPattern (e), "111101111111");

    e.display.setSelectedBand (-1);
    EXPECT_TRUE (e.content.hintText.isEmpty());
    // Without a band the accent falls back to the panel outline colour.
    EXPECT_EQ (e.content.accentColour, juce::Colour (0xff1d3b66));
}

TEST (BandSelection, RebindsTheControlsOnlyWhenTheBandChanges)
{
    EditorFixture f;
    useBand (f.processor, 0, FilterType::bell, 100.0f, 2.0f);
    useBand (f.processor, 3, FilterType::highShelf, 4000.0f, -5.0f);
    auto& e = f.openEditor();
    auto& freqKnob = e.knobs[0].slider;

    // A knob that shows something else than its parameter: a rebuilt attachment would put the
    // parameter's value back at once.
    const auto makeStale = [&] {
        freqKnob.setValue (1234.0, juce::dontSendNotification);
        e.placeCombo.setSelectedId (5, juce::dontSendNotification);
    };
    const auto isStale = [&] { return freqKnob.getValue() == 1234.0 && e.placeCombo.getSelectedId() == 5; };

    makeStale();
    // None of the calls below changes the bound band: a reselect of band 0, a type change, an on
    // change and a used flag on another band.
    e.selectBand (0); // already bound
    e.timerCallback();
    setPlain (f.processor, bandParamId (0, "type"), (float) FilterType::notch);
    setPlain (f.processor, bandParamId (0, "on"), 0.0f);
    setPlain (f.processor, bandParamId (5, "used"), 1.0f);
    e.timerCallback();
    e.display.setSelectedBand (0);
    EXPECT_TRUE (isStale());
    // The type combo's ids are the type plus one: notch gives 6, and the high shelf below gives 3.
    EXPECT_EQ (e.typeCombo.getSelectedId(), 6); // the bound combo follows its parameter

    // Moving to another band rebuilds the attachments, so every control takes band index 3's
    // values at once.
    e.display.setSelectedBand (3); // the display's callback binds band 4
    EXPECT_EQ (e.currentBand, 3);
    EXPECT_NEAR (freqKnob.getValue(), 4000.0, 1.0e-2);
    EXPECT_NEAR (e.knobs[1].slider.getValue(), -5.0, 1.0e-6);
    EXPECT_EQ (e.typeCombo.getSelectedId(), 3);
    EXPECT_EQ (e.placeCombo.getSelectedId(), 1);

    // The controls now edit band 4 and leave band 1 alone.
    e.knobs[1].slider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getPlain (f.processor, bandParamId (3, "gain")), 6.0f);
    EXPECT_FLOAT_EQ (getPlain (f.processor, bandParamId (0, "gain")), 2.0f);
}

TEST (BandSelection, FollowsHostAutomationOfUsedWithinOneTick)
{
    EditorFixture f;
    useBand (f.processor, 4, FilterType::bell, 2500.0f);
    setPlain (f.processor, bandParamId (4, "attack"), 2.5f);
    setPlain (f.processor, bandParamId (4, "place"), (float) BandPlace::mid);
    auto& e = f.openEditor();
    ASSERT_TRUE (isBound (e));
    const auto shownBefore = shownValues (e);
    // The expected texts follow the order of shownValues: seven knob boxes, then type, slope and
    // place.
    EXPECT_EQ (shownBefore, (std::vector<juce::String> { "2.50 kHz", "0.0 dB", "0.71", "0.0 dB", "-24.0 dB", "2.5 ms",
                                                         "120 ms", "Glocke", "24 dB/Okt", "Mid" }));

    // The host removes the selected band: the controls unbind and dim; the display keeps its
    // selection.
    setPlain (f.processor, bandParamId (4, "used"), 0.0f);
    e.timerCallback();
    // The editor unbinds on the tick, but the display's selection is left at band index 4. That
    // kept selection is what lets the next tick rebind the band.
    EXPECT_EQ (e.currentBand, -1);
    EXPECT_FALSE (isBound (e));
    EXPECT_EQ (e.display.selectedBand, 4);
    EXPECT_EQ (enabledPattern (e), "000000000000");
    // With no bound band the key is only the eight used flags, all "-" here.
    EXPECT_EQ (e.stateKey, "--------");
    EXPECT_FALSE (e.bandButtons[4].getToggleState());
    // Unbound controls keep showing the values they last showed.
    EXPECT_EQ (shownValues (e), shownBefore);

    // The host puts it back: the display still selects it, so the next tick binds it again.
    setPlain (f.processor, bandParamId (4, "used"), 1.0f);
    e.timerCallback();
    EXPECT_EQ (e.currentBand, 4);
    EXPECT_TRUE (isBound (e));
    EXPECT_TRUE (e.bandButtons[4].getToggleState());
    EXPECT_EQ (e.content.hintText, "Band 5" + hintTail);
    // The knob shows the old frequency again, which means it was rebound to the same parameter.
    EXPECT_EQ (e.knobs[0].slider.getTextFromValue (e.knobs[0].slider.getValue()), "2.50 kHz");
    EXPECT_EQ (e.typeCombo.getText(), "Glocke");
}

TEST (BandSelection, BandButtonBringsABandBackAndSelectsIt)
{
    EditorFixture f;
    // Band 4 was used as a high shelf and removed: clicking its button brings it back as it was.
    useBand (f.processor, 3, FilterType::highShelf, 3000.0f, 4.5f);
    setPlain (f.processor, bandParamId (3, "used"), 0.0f);
    useBand (f.processor, 0, FilterType::bell, 100.0f);
    auto& e = f.openEditor();
    ASSERT_EQ (e.currentBand, 0);
    EXPECT_EQ (e.bandButtons[3].findColour (juce::TextButton::buttonColourId), juce::Colour (0x14ffffff));

    ParameterRecorder recorder (f.processor);
    click (e.bandButtons[3]);
    // Parameter ids count bands from 1: bandParamId (3, "used") is "b4_used". Bringing the band
    // back is one begin, set, end gesture on that flag alone.
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin b4_used", "set b4_used", "end b4_used" }));
    EXPECT_TRUE (f.processor.isBandUsed (3));
    EXPECT_EQ (getPlain (f.processor, bandParamId (3, "type")), (float) FilterType::highShelf);
    EXPECT_FLOAT_EQ (getPlain (f.processor, bandParamId (3, "gain")), 4.5f);
    EXPECT_EQ (e.display.selectedBand, 3);
    EXPECT_EQ (e.currentBand, 3);
    EXPECT_TRUE (e.bandButtons[3].getToggleState());
    EXPECT_FALSE (e.bandButtons[0].getToggleState());
    // The button's fill switches to band index 3's used colour, its band colour at alpha 0x59.
    EXPECT_EQ (e.bandButtons[3].findColour (juce::TextButton::buttonColourId), juce::Colour (0x59e08ad8));

    // A used band's button only selects it.
    recorder.events.clear();
    // The first click moves the selection to band 0. The second click lands on a band that is
    // already selected and keeps it there. Neither writes a parameter.
    click (e.bandButtons[0]);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (e.currentBand, 0);
    click (e.bandButtons[0]);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (e.currentBand, 0);
}

TEST (BandSelection, DeleteButtonRemovesTheSelectedBandInOneGesture)
{
    EditorFixture f;
    useBand (f.processor, 1, FilterType::bell, 150.0f);
    auto& e = f.openEditor();

    const auto shownBefore = shownValues (e);
    ParameterRecorder recorder (f.processor);
    click (e.deleteButton);
    // Deleting unbinds the controls but leaves their shown texts as they were.
    EXPECT_EQ (shownValues (e), shownBefore);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin b2_used", "set b2_used", "end b2_used" }));
    EXPECT_FALSE (f.processor.isBandUsed (1));
    EXPECT_EQ (e.display.selectedBand, -1);
    EXPECT_EQ (e.currentBand, -1);
    EXPECT_FALSE (isBound (e));
    // With no band bound, the delete button is disabled along with every other band control.
    EXPECT_FALSE (e.deleteButton.isEnabled());

    // With nothing selected it does nothing (also when reached past its disabled state).
    recorder.events.clear();
    // Calling onClick directly gets past the disabled state; the handler must still find no band
    // and write nothing.
    e.deleteButton.onClick();
    EXPECT_TRUE (recorder.events.empty());
}

TEST (BandSelection, ActiveButtonSwitchesTheBoundBandInOneGesture)
{
    EditorFixture f;
    useBand (f.processor, 6, FilterType::bell, 12000.0f);
    auto& e = f.openEditor();
    EXPECT_TRUE (e.activeButton.getToggleState());

    ParameterRecorder recorder (f.processor);
    click (e.activeButton);
    // The active button writes b7_on in one gesture of its own. The hint only changes on the
    // following tick.
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin b7_on", "set b7_on", "end b7_on" }));
    EXPECT_FLOAT_EQ (getPlain (f.processor, bandParamId (6, "on")), 0.0f);
    e.timerCallback();
    EXPECT_TRUE (e.content.hintText.contains (juce::String::fromUTF8 (" · ausgeschaltet")));
}
