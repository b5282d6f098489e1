/*
 * Opens the editor through EditorFixture and checks it from the outside: the design bounds of
 * every control on the 1100 x 760 content, scaling by transform, texts and tooltips, and how
 * controls drive and follow parameters. Each test builds its own fixture. Where the editor must
 * see processor state when it opens, that state is set with setPlain or useBand before openEditor.
 * Parameter traffic is observed with ParameterRecorder, whose events read "begin id", "set id" and
 * "end id", so a user gesture shows as a begin, sets, then an end. Clicks, drags and typing go
 * through helpers rather than a real window.
 */
#include "EditorFixture.h"
#include "ProductInfo.h"
#include "VorlaBadge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_helpers;
using namespace editor_testing;

namespace
{
// The name only labels failures; the bounds are in the content's coordinates, before its scale
// transform.
struct BoundsCase
{
    const char* name;
    juce::Component* component;
    juce::Rectangle<int> bounds;
};

// True only when the button at index is on and the other three are off. For index 2, the states
// off, off, on, off pass. An index outside 0 to 3 passes only when all four are off.
bool isLit (const std::array<juce::TextButton, 4>& buttons, int index)
{
    for (int i = 0; i < 4; ++i)
        if (buttons[(size_t) i].getToggleState() != (i == index))
            return false;
    return true;
}
} // namespace

TEST (WellenbildmeisterEditor, PlacesEveryControlAtItsDesignBounds)
{
    EditorFixture f;
    auto& e = f.openEditor();

    std::vector<BoundsCase> cases = {
        { "content", &e.content, { 0, 0, 1100, 760 } },
        { "websiteLink", &e.websiteLink, { 18, 8, 330, 92 } },
        { "analyzerLabel", &e.analyzerLabel, { 646, 12, 86, 28 } },
        { "scaleLabel", &e.scaleLabel, { 646, 46, 86, 28 } },
        { "display", &e.display, { 16, 112, 1068, 392 } },
        { "activeButton", &e.activeButton, { 30, 584, 130, 26 } },
        { "deleteButton", &e.deleteButton, { 168, 584, 126, 26 } },
        { "typeLabel", &e.typeLabel, { 30, 624, 72, 28 } },
        { "typeCombo", &e.typeCombo, { 106, 624, 188, 28 } },
        { "slopeLabel", &e.slopeLabel, { 30, 660, 72, 28 } },
        { "slopeCombo", &e.slopeCombo, { 106, 660, 188, 28 } },
        { "placeLabel", &e.placeLabel, { 30, 696, 72, 28 } },
        { "placeCombo", &e.placeCombo, { 106, 696, 188, 28 } },
        { "outputKnob", &e.outputKnob.slider, { 976, 564, 72, 118 } },
        { "outputMeter", &e.outputMeter, { 1054, 548, 16, 182 } },
    };
    for (int i = 0; i < 4; ++i)
    {
        // Both rows are 86 wide from x 738, so i = 3 starts at 996 and ends at 1082.
        cases.push_back ({ "analyzerButton", &e.analyzerButtons[(size_t) i], { 738 + 86 * i, 12, 86, 28 } });
        cases.push_back ({ "scaleButton", &e.scaleButtons[(size_t) i], { 738 + 86 * i, 46, 86, 28 } });
    }
    for (int i = 0; i < numBands; ++i)
        cases.push_back ({ "bandButton", &e.bandButtons[(size_t) i], { 30 + 33 * i, 546, 33, 28 } });
    for (int i = 0; i < 7; ++i)
    {
        // Columns are 88 wide from x 330; each knob is 76 wide, sits (88 - 76) / 2 = 6 in from its
        // label and starts 20 below the label's top.
        cases.push_back ({ "knob label", &e.knobs[(size_t) i].label, { 330 + 88 * i, 544, 88, 18 } });
        cases.push_back ({ "knob", &e.knobs[(size_t) i].slider, { 336 + 88 * i, 564, 76, 118 } });
    }

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name << " (case " << i << ")";
        EXPECT_TRUE (c.component->isVisible()) << c.name;
        // Every control hangs off content, so the transform set on content alone scales all of
        // them.
        if (c.component != &e.content)
        {
            EXPECT_EQ (c.component->getParentComponent(), &e.content) << c.name;
        }
    }

    EXPECT_EQ (e.content.bandArea, juce::Rectangle<int> (16, 514, 296, 232));
    EXPECT_EQ (e.content.filterArea, juce::Rectangle<int> (320, 514, 640, 232));
    EXPECT_EQ (e.content.outputArea, juce::Rectangle<int> (968, 514, 116, 232));
    EXPECT_EQ (e.content.dynamicsHeadingX, 606);
    // The output knob has a label member, but it must stay hidden.
    EXPECT_FALSE (e.outputKnob.label.isVisible());
}

TEST (WellenbildmeisterEditor, ScalesTheContentWithTheWindowWidthWithinItsLimits)
{
    EditorFixture f;
    auto& e = f.openEditor();

    EXPECT_TRUE (e.isResizable());
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.75 and 2 times the 1100 x 760 design size, with the aspect ratio fixed to
    // match.
    EXPECT_EQ (constrainer->getMinimumWidth(), 825);
    EXPECT_EQ (constrainer->getMinimumHeight(), 570);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2200);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1520);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 760.0);

    const struct
    {
        int width, height;
        float scale;
    } sizes[] = { { 825, 570, 0.75f }, { 1100, 760, 1.0f }, { 2200, 1520, 2.0f } };
    for (const auto& s : sizes)
    {
        e.setSize (s.width, s.height);
        // Content keeps its design bounds and only its transform changes: at 825 wide the scale is
        // 825 / 1100 = 0.75, which maps the content onto the whole 825 x 570 window.
        EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (0, 0, 1100, 760)) << s.width;
        EXPECT_TRUE (e.content.getTransform() == juce::AffineTransform::scale (s.scale)) << s.width;
        EXPECT_EQ (e.content.getBoundsInParent(), juce::Rectangle<int> (0, 0, s.width, s.height)) << s.width;
        // Controls keep their design bounds; only the transform changes.
        EXPECT_EQ (e.display.getBounds(), juce::Rectangle<int> (16, 112, 1068, 392)) << s.width;
    }

    // A host that ignores the constrainer: the width alone decides the scale.
    e.setSize (1100, 600);
    // With 1100 / 1100 = 1, the 600 height leaves the scale at 1 even though it breaks the aspect
    // ratio.
    EXPECT_TRUE (e.content.getTransform() == juce::AffineTransform::scale (1.0f));
}

TEST (WellenbildmeisterEditor, HasTheTextsTooltipsAndWebsiteLinkOfItsControls)
{
    EditorFixture f;
    auto& e = f.openEditor();

    const juce::String website (productInfo::website);
    EXPECT_TRUE (website.startsWith ("https://"));
    EXPECT_EQ (e.websiteLink.getURL().toString (false), website);
    // The tooltip is the address without its scheme, everything after the first "://".
    EXPECT_EQ (e.websiteLink.getTooltip(), website.fromFirstOccurrenceOf ("://", false, false));
    EXPECT_EQ (e.websiteLink.getTitle(), "Ruvod Iziz Website");
    EXPECT_TRUE (e.websiteLink.getButtonText().isEmpty());

    // The tooltip window must be a child of the editor itself, not of the scaled content.
    EXPECT_EQ (e.tooltipWindow.getParentComponent(), &e);

    EXPECT_EQ (e.analyzerLabel.getText(), "ANALYZER");
    EXPECT_EQ (e.scaleLabel.getText(), "SKALA");
    const char* analyserTexts[] = { "Aus", "Pre", "Post", "Beide" };
    const char* analyserTips[] = { "", "Spektrum vor dem EQ", "Spektrum nach dem EQ", "Vorher grau, nachher blau" };
    // Built with fromUTF8 below because ± is outside ASCII.
    const char* scaleTexts[] = { "±6 dB", "±12 dB", "±24 dB", "±30 dB" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (e.analyzerButtons[i].getButtonText(), analyserTexts[i]);
        EXPECT_EQ (e.analyzerButtons[i].getTooltip(), analyserTips[i]);
        EXPECT_EQ (e.scaleButtons[i].getButtonText(), juce::String::fromUTF8 (scaleTexts[i]));
        EXPECT_TRUE (e.scaleButtons[i].getTooltip().isEmpty());
        // Analyzer buttons do not toggle on click; their lit state comes only from the parameter,
        // as the next test checks.
        EXPECT_FALSE (e.analyzerButtons[i].getClickingTogglesState());
    }

    for (int i = 0; i < numBands; ++i)
    {
        auto& button = e.bandButtons[(size_t) i];
        EXPECT_EQ (button.getButtonText(), juce::String (i + 1));
        EXPECT_EQ (button.getTooltip(), "Band " + juce::String (i + 1)
                                            + juce::String::fromUTF8 (" wählen (ein unbenutztes Band wird als Glocke angelegt)"));
        // The band row reads as one joined strip: the first button is open on its left and the
        // button at index 7 on its right.
        EXPECT_EQ (button.isConnectedOnLeft(), i > 0);
        EXPECT_EQ (button.isConnectedOnRight(), i < 7);
        EXPECT_FALSE (button.getClickingTogglesState());
    }
    EXPECT_EQ (e.activeButton.getButtonText(), "Aktiv");
    EXPECT_TRUE (e.activeButton.getClickingTogglesState());
    EXPECT_EQ (e.deleteButton.getButtonText(), juce::String::fromUTF8 ("Löschen"));
    EXPECT_EQ (e.deleteButton.getTooltip(), "Band entfernen");
    EXPECT_FALSE (e.deleteButton.getClickingTogglesState());

    const struct
    {
        juce::Label& label;
        juce::ComboBox& combo;
        const char* text;
        int items;
        const char* first;
        const char* last;
    } combos[] = { { e.typeLabel, e.typeCombo, "Typ", 7, "Glocke", "Bandpass" },
                   { e.slopeLabel, e.slopeCombo, "Steilheit", 6, "6 dB/Okt", "48 dB/Okt" },
                   { e.placeLabel, e.placeCombo, "Kanal", 5, "Stereo", "Side" } };
    for (const auto& c : combos)
    {
        EXPECT_EQ (c.label.getText(), c.text);
        // ASSERT stops the case before item ids are read with a wrong count. Ids run from 1 to the
        // item count, for example 1 to 7 for the type box.
        ASSERT_EQ (c.combo.getNumItems(), c.items) << c.text;
        EXPECT_EQ (c.combo.getItemId (0), 1) << c.text;
        EXPECT_EQ (c.combo.getItemId (c.items - 1), c.items) << c.text;
        EXPECT_EQ (c.combo.getItemText (0), c.first) << c.text;
        EXPECT_EQ (c.combo.getItemText (c.items - 1), c.last) << c.text;
    }

    const char* knobLabels[] = { "Frequenz", "Gain", "Q", "Dynamik", "Schwelle", "Attack", "Release" };
    for (size_t i = 0; i < 7; ++i)
    {
        auto& slider = e.knobs[i].slider;
        EXPECT_EQ (e.knobs[i].label.getText(), knobLabels[i]);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_FLOAT_EQ (slider.getRotaryParameters().startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (slider.getRotaryParameters().endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (slider.getRotaryParameters().stopAtEnd);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_TRUE (slider.getTooltip().isNotEmpty());
    }
    EXPECT_EQ (e.outputKnob.slider.getTooltip(), "Ausgangspegel");
}

TEST (WellenbildmeisterEditor, ToggleRowsFollowTheParameterAndSetItInOneGesture)
{
    EditorFixture f;
    auto& e = f.openEditor();

    // The defaults: "Beide" and "±12 dB".
    EXPECT_TRUE (isLit (e.analyzerButtons, 3));
    EXPECT_TRUE (isLit (e.scaleButtons, 1));

    // Host automation lights the right button without any click.
    setPlain (f.processor, "analyzer", 2.0f);
    // setPlain changes the parameter the way a host would, and the row must update without any
    // click.
    EXPECT_TRUE (isLit (e.analyzerButtons, 2));
    setPlain (f.processor, "scale", 3.0f);
    EXPECT_TRUE (isLit (e.scaleButtons, 3));

    ParameterRecorder recorder (f.processor);
    // Clicking the already lit button must produce no gesture at all and keep the row as it was.
    click (e.analyzerButtons[2]); // the lit one
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_TRUE (isLit (e.analyzerButtons, 2));

    click (e.analyzerButtons[0]);
    // A change is one gesture: a begin, one set and an end, in that order.
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin analyzer", "set analyzer", "end analyzer" }));
    EXPECT_FLOAT_EQ (getPlain (f.processor, "analyzer"), 0.0f);
    EXPECT_TRUE (isLit (e.analyzerButtons, 0));

    recorder.events.clear();
    click (e.scaleButtons[0]);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin scale", "set scale", "end scale" }));
    EXPECT_FLOAT_EQ (getPlain (f.processor, "scale"), 0.0f);
    EXPECT_TRUE (isLit (e.scaleButtons, 0));
}

TEST (WellenbildmeisterEditor, OutputKnobIsBoundToTheOutputGainForGood)
{
    EditorFixture f;
    // Set before openEditor, so the knob must pick up -6 dB when it binds.
    setPlain (f.processor, "output", -6.0f);
    auto& e = f.openEditor();
    auto& knob = e.outputKnob.slider;

    EXPECT_DOUBLE_EQ (knob.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 24.0);
    EXPECT_DOUBLE_EQ (knob.getValue(), -6.0);
    // The text comes from the parameter: one decimal and a dB unit.
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "-6.0 dB");

    setPlain (f.processor, "output", 3.5f); // the host moves it
    EXPECT_NEAR (knob.getValue(), 3.5, 1.0e-6);

    // A vertical drag upwards is one gesture that raises the output.
    ParameterRecorder recorder (f.processor);
    // Starts near the knob's centre; a 40-pixel move up from there drags the value upwards.
    const juce::Point<float> start (36.0f, 49.0f);
    knob.mouseDown (mouseEventAt (knob, start, start));
    knob.mouseDrag (mouseEventAt (knob, start.translated (0.0f, -40.0f), start, true));
    knob.mouseUp (mouseEventAt (knob, start.translated (0.0f, -40.0f), start, true));
    // Above 3.6 means the drag raised the value from the 3.5 the host set.
    EXPECT_GT (getPlain (f.processor, "output"), 3.6f);
    ASSERT_GE (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.events.front(), "begin output");
    EXPECT_EQ (recorder.events.back(), "end output");
    // Between the begin and the end there may be any number of events, but each must be a set.
    for (size_t i = 1; i + 1 < recorder.events.size(); ++i)
        EXPECT_EQ (recorder.events[i], "set output");

    // A typed value goes through the parameter's own parsing.
    EXPECT_NEAR (knob.getValueFromText ("-12.5 dB"), -12.5, 1.0e-6);

    // Selecting bands never touches the output knob's binding.
    useBand (f.processor, 2, FilterType::bell, 400.0f);
    // Binding band 2 to the band knobs leaves the output knob on the output parameter, so the host
    // change below still reaches it.
    e.selectBand (2);
    setPlain (f.processor, "output", -1.0f);
    EXPECT_NEAR (knob.getValue(), -1.0, 1.0e-6);
}

// A value typed into a knob's box runs at exactly the value that a state holding its number
// runs at, as through the host's text entry: every text each knob shows along its range.
TEST (WellenbildmeisterEditor, KnobBoxesRunTypedValuesAsAStateHoldingThem)
{
    // Band 0 is put in use before opening, so the band knobs are bound to its parameters rather
    // than left unbound.
    EditorFixture f;
    useBand (f.processor, 0, FilterType::bell, 2000.0f, 2.0f);
    auto& e = f.openEditor();
    // A second processor that only ever receives states; its values are the reference.
    WellenbildmeisterProcessor fromState;

    struct Knob
    {
        juce::Slider& slider;
        juce::String id;
    };
    // The output knob plus the seven band knobs in field order, each paired with its parameter id.
    std::vector<Knob> knobs { { e.outputKnob.slider, "output" } };
    const char* fields[] { "freq", "gain", "q", "range", "thresh", "attack", "release" };
    for (size_t i = 0; i < std::size (fields); ++i)
        knobs.push_back ({ e.knobs[i].slider, bandParamId (0, fields[i]) });

    // 101 samples from 0 to 1 in steps of 0.01 over each knob's normalised range.
    constexpr int positions = 100;
    std::vector<std::string> mismatches;
    for (const auto& knob : knobs)
    {
        auto& parameter = *f.processor.apvts.getParameter (knob.id);
        for (int i = 0; i <= positions; ++i)
        {
            const auto position = (float) i / (float) positions;
            const auto text = parameter.getText (position, 0);
            // From the far end of the range, so that the box shows another text before.
            parameter.setValueNotifyingHost (position < 0.5f ? 1.0f : 0.0f);
            typeInto (knob.slider, text);

            // stateHolding and numberShownBy build a state carrying the number in the text;
            // loading it gives the value to match.
            const auto bytes = stateHolding (knob.id, numberShownBy (text));
            fromState.setStateInformation (bytes.getData(), (int) bytes.getSize());
            const auto typed = getPlain (f.processor, knob.id), loaded = getPlain (fromState, knob.id);
            // The comparison is exact, with no tolerance. Mismatches are gathered, so one failure
            // reports the count and the first case instead of up to 8 x 101 = 808 lines.
            if (typed != loaded)
                mismatches.push_back ((knob.id + " \"" + text + "\" runs at " + juce::String (typed, 9) + ", a state holding it at "
                                       + juce::String (loaded, 9))
                                          .toStdString());
        }
    }
    EXPECT_TRUE (mismatches.empty()) << mismatches.size() << " texts, the first: " << (mismatches.empty() ? "" : mismatches.front());
}

TEST (WellenbildmeisterEditor, EmbedsTheBadgeAsSvgThatMakesADrawable)
{
    // The embedded picture has a fixed byte count; it must parse as XML and yield a drawable with
    // non-empty bounds.
    EXPECT_EQ (VorlaBadge::vorlabadge_svgSize, 2166);
    const auto text = juce::String::fromUTF8 (VorlaBadge::vorlabadge_svg, VorlaBadge::vorlabadge_svgSize);
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    auto drawable = juce::Drawable::createFromSVG (*xml);
    ASSERT_NE (drawable, nullptr);
    EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

    // A default-built Content already loads the badge, with no editor around it.
    WellenbildmeisterEditor::Content content;
    ASSERT_NE (content.badge, nullptr);
    EXPECT_FALSE (content.badge->getDrawableBounds().isEmpty());
    EXPECT_EQ (content.accentColour, juce::Colour (0x00000000));
    EXPECT_TRUE (content.hintText.isEmpty());
}

TEST (WellenbildmeisterEditor, BindsTheLowestBandInUseWhenItOpens)
{
    // Its timer is the framework's, reachable as a host or a benchmark would reach it.
    {
        // Three independent scopes, each with a fresh fixture.
        EditorFixture f;
        std::unique_ptr<juce::AudioProcessorEditor> editor (f.processor.createEditorIfNeeded());
        // The editor itself is the timer, and its interval is 66 ms.
        auto* timer = dynamic_cast<juce::Timer*> (editor.get());
        ASSERT_NE (timer, nullptr);
        EXPECT_EQ (timer->getTimerInterval(), 66);
        // Tells the processor that the editor is going before the unique_ptr deletes it at the end
        // of the scope.
        f.processor.editorBeingDeleted (editor.get());
    }
    {
        EditorFixture f;
        auto& e = f.openEditor();
        // With no band in use nothing is selected: -1 in both places and no attachments.
        EXPECT_EQ (e.currentBand, -1);
        EXPECT_EQ (e.display.selectedBand, -1);
        for (const auto& knob : e.knobs)
            EXPECT_EQ (knob.attachment, nullptr);
        EXPECT_EQ (e.typeAttachment, nullptr);
        EXPECT_EQ (e.activeAttachment, nullptr);
        // Never bound, the knobs show no bare number and the combo boxes no choice.
        for (auto& knob : e.knobs)
            EXPECT_EQ (valueBox (knob.slider).getText(), "");
        EXPECT_EQ (e.typeCombo.getText(), "");
    }
    {
        EditorFixture f;
        useBand (f.processor, 2, FilterType::lowShelf, 300.0f, 4.0f);
        useBand (f.processor, 5, FilterType::bell, 5000.0f);
        // Bands 2 and 5 are in use, and the lowest, 2, is bound.
        auto& e = f.openEditor();
        EXPECT_EQ (e.currentBand, 2);
        EXPECT_EQ (e.display.selectedBand, 2);
        EXPECT_NEAR (e.knobs[0].slider.getValue(), 300.0, 1.0e-3);
        EXPECT_NEAR (e.knobs[1].slider.getValue(), 4.0, 1.0e-6);
        EXPECT_EQ (e.knobs[0].slider.getTextFromValue (e.knobs[0].slider.getValue()), "300 Hz");
        EXPECT_EQ (e.knobs[1].slider.getTextFromValue (e.knobs[1].slider.getValue()), "+4.0 dB");
        // Item ids start at 1 with Glocke, so the low shelf band shows id 2.
        EXPECT_EQ (e.typeCombo.getSelectedId(), 2);
        EXPECT_FALSE (e.stateKey.isEmpty());
    }
}

TEST (WellenbildmeisterEditor, ClosesWithABandBoundAndLeavesNoControlOnItsLookAndFeel)
{
    EditorFixture f;
    useBand (f.processor, 0, FilterType::bell, 100.0f);
    auto& e = f.openEditor();
    auto& slider = e.knobs[0].slider;
    // The knob draws with the editor's own look-and-feel, which is destroyed with the editor.
    EXPECT_EQ (&slider.getLookAndFeel(), &e.lookAndFeel);

    // Destroys the editor while band 0 is still bound to its knobs.
    f.editor.reset();
    // The band's parameters still work without the editor's attachments.
    setPlain (f.processor, bandParamId (0, "freq"), 250.0f);
    EXPECT_FLOAT_EQ (getPlain (f.processor, bandParamId (0, "freq")), 250.0f);
}

TEST (WellenbildmeisterEditor, KnobBoxesTakeValuesAsTheyAreShown)
{
    struct Case
    {
        size_t knob;
        const char* field;
        const char* text;
        float expected; // NaN: the value stays and no gesture is made
        const char* shown;
    };
    // NaN marks the cases where the text is rejected.
    const auto unchanged = std::numeric_limits<float>::quiet_NaN();
    // The cases cover comma decimals, a bare k suffix, spaces around the text, 99 kHz clamped to
    // the 30 kHz shown, seconds turned into milliseconds, and words rejected.
    const Case cases[] {
        { 0, "freq", "3.00 kHz", 3000.0f, "3.00 kHz" },
        { 0, "freq", "2,5 kHz", 2500.0f, "2.50 kHz" },
        { 0, "freq", "1.5k", 1500.0f, "1.50 kHz" },
        { 0, "freq", " 440 Hz ", 440.0f, "440 Hz" },
        { 0, "freq", "Hallo", unchanged, "2.00 kHz" },
        { 0, "freq", "99 kHz", 30000.0f, "30.0 kHz" },
        { 1, "gain", "-3,5 dB", -3.5f, "-3.5 dB" },
        { 1, "gain", "+4", 4.0f, "+4.0 dB" },
        { 1, "gain", "laut", unchanged, "+2.0 dB" },
        { 2, "q", "0,5", 0.5f, "0.50" },
        { 5, "attack", "0.05 s", 50.0f, "50 ms" },
        { 6, "release", "1,5 s", 1500.0f, "1500 ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.field) + " \"" + c.text + "\"");
        EditorFixture f;
        // Band 0 starts as a bell at 2000 Hz with 2.0 as the last argument, which the rejected
        // cases show again as 2.00 kHz and +2.0 dB.
        useBand (f.processor, 0, FilterType::bell, 2000.0f, 2.0f);
        auto& e = f.openEditor();
        auto& knob = e.knobs[c.knob].slider;
        const auto id = bandParamId (0, c.field);
        const auto before = getPlain (f.processor, id);

        ParameterRecorder recorder (f.processor);
        typeInto (knob, c.text);
        // A rejected text must neither move the value nor produce a set event; a begin and an end
        // alone are allowed.
        if (std::isnan (c.expected))
        {
            EXPECT_EQ (getPlain (f.processor, id), before);
            for (const auto& event : recorder.events)
                EXPECT_FALSE (event.startsWith ("set ")) << event;
        }
        else
        {
            // The tolerance is 0.1 % of the expected value, for example plus or minus 3 Hz at 3000
            // Hz.
            EXPECT_NEAR (getPlain (f.processor, id), c.expected, 1.0e-3f * std::abs (c.expected));
            EXPECT_EQ (recorder.events, (std::vector<juce::String> { "begin " + id, "set " + id, "end " + id }));
        }
        // The box shows the value again in the parameter's own format, so "2,5 kHz" comes back as
        // 2.50 kHz and "1,5 s" as 1500 ms.
        EXPECT_EQ (valueBox (knob).getText(), juce::String (c.shown));
    }
}
