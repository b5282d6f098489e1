/*
 * Tests how the equaliser display turns mouse input into band parameter changes: double clicks
 * that add or remove bands, drags, Alt drags, wheel turns, and the hover and tooltip that follow
 * the pointer. Each case builds a fresh MouseFixture, seeds bands with useBand and setPlain, then
 * clears the recorder's log so that only events caused by the mouse remain. The mouse helper sends
 * press, drag, release, wheel and move events to the display. The test then reads stored values
 * back through f.value and compares the log with the begin, set and end events the host should
 * see.
 */
#include "DisplayMouseTesting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
using Modifiers = juce::ModifierKeys;

// The gain difference of dy pixels on the +-12 dB scale: 12 dB over 171 pixels.
float gainOfPixels (float dy)
{
    // Screen y grows downwards, so the sign flips. Dragging up 50 pixels (dy = -50) gives +50 * 12
    // / 171 = +3.509 dB, and 30 pixels down gives -2.105 dB.
    return -dy * 12.0f / 171.0f;
}

// The tooltip expected whenever the pointer is over a handle. It is compared as UTF-8 through
// juce::String::fromUTF8.
const char* const handleTooltip = "Ziehen: Frequenz/Gain \xc2\xb7 Alt ziehen: Dynamik \xc2\xb7 Mausrad: Q \xc2\xb7 Doppelklick: l\xc3\xb6schen";
} // namespace

// The band is seeded with non-default gain, range, on, place, slope and threshold first. This
// shows which settings a new band resets and which ones it keeps.
TEST (EqDisplayMouse, DoubleClickAddsABandShapedByWhereItLands)
{
    const struct
    {
        const char* name;
        // Used with frequencyToX to place the click, so the expected frequency is exactly the one
        // clicked.
        float frequency; // of the double click
        float gain;      // at the double click, on the +-12 dB axis
        FilterType type;
        // Near the ends of the range the click makes a cut with gain 0 and Q 0.707. Elsewhere it
        // makes a bell with Q 1. Gain is stored rounded to 0.1 dB, so 3.26 becomes 3.3 and -3.26
        // becomes -3.3.
        float storedFrequency, storedGain, storedQ;
    } cases[] = {
        { "20 Hz: a Low Cut", 20.0f, 6.0f, FilterType::lowCut, 20.0f, 0.0f, 0.707f },
        { "1000 Hz at +3.26 dB: a bell at +3.3 dB", 1000.0f, 3.26f, FilterType::bell, 1000.0f, 3.3f, 1.0f },
        { "1000 Hz at -3.26 dB: a bell at -3.3 dB", 1000.0f, -3.26f, FilterType::bell, 1000.0f, -3.3f, 1.0f },
        { "40 Hz: a bell", 40.0f, 1.0f, FilterType::bell, 40.0f, 1.0f, 1.0f },
        { "14 kHz: a bell", 14000.0f, 0.0f, FilterType::bell, 14000.0f, 0.0f, 1.0f },
        { "16 kHz: a High Cut", 16000.0f, -9.0f, FilterType::highCut, 16000.0f, 0.0f, 0.707f },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case, so no band from an earlier case is used and band 0 is always
        // the lowest free one.
        MouseFixture f;
        // The band's previous life: what the new band must overwrite and what it must keep.
        setPlain (f.processor, "b1_gain", 12.0f);
        setPlain (f.processor, "b1_range", 7.0f);
        setPlain (f.processor, "b1_on", 0.0f);
        setPlain (f.processor, "b1_place", 2.0f);
        setPlain (f.processor, "b1_slope", 1.0f);
        setPlain (f.processor, "b1_thresh", -40.0f);
        std::vector<int> selections;
        // Records each selection callback, to check that adding selects the new band exactly once.
        f.display.onBandSelected = [&] (int band) { selections.push_back (band); };
        f.recorder.events.clear();

        f.mouse.doubleClick ({ f.display.frequencyToX (c.frequency), f.display.gainToY (c.gain) });

        // Eight parameters, each in its own complete gesture and in this order. b1_slope and
        // b1_thresh are absent because adding never writes them.
        EXPECT_EQ (f.recorder.events, completeGestures ({ "b1_type", "b1_freq", "b1_gain", "b1_q", "b1_range", "b1_on",
                                                          "b1_place", "b1_used" }))
            << c.name;
        EXPECT_EQ (f.value (0, "type"), (float) c.type) << c.name;
        EXPECT_NEAR (f.value (0, "freq"), c.storedFrequency, c.storedFrequency * 1.0e-4f) << c.name;
        EXPECT_NEAR (f.value (0, "gain"), c.storedGain, 1.0e-4f) << c.name;
        EXPECT_NEAR (f.value (0, "q"), c.storedQ, 1.0e-4f) << c.name;
        // Range, on and place return to 0, 1 and 0, while slope and threshold keep their earlier 1
        // and -40.
        EXPECT_EQ (f.value (0, "range"), 0.0f) << c.name;
        EXPECT_EQ (f.value (0, "on"), 1.0f) << c.name;
        EXPECT_EQ (f.value (0, "place"), 0.0f) << c.name;
        EXPECT_EQ (f.value (0, "used"), 1.0f) << c.name;
        EXPECT_EQ (f.value (0, "slope"), 1.0f) << c.name;
        EXPECT_EQ (f.value (0, "thresh"), -40.0f) << c.name;
        EXPECT_EQ (selections, std::vector<int> { 0 }) << c.name;
        EXPECT_EQ (f.display.selectedBand, 0) << c.name;
    }
}

// addBandAt is called directly with points beyond the plot. The values are clamped to 10 Hz to 30
// kHz and to ±30 dB, instead of being rejected.
TEST (EqDisplayMouse, AddingClampsToTheParameterLimits)
{
    const struct
    {
        const char* name;
        juce::Point<float> position;
        FilterType type;
        float frequency, gain;
    } cases[] = {
        { "left of the plot: 10 Hz", { -80.0f, 100.0f }, FilterType::lowCut, 10.0f, 0.0f },
        { "right of the plot: 30 kHz", { 1500.0f, 100.0f }, FilterType::highCut, 30000.0f, 0.0f },
        { "far above: +30 dB", { 591.14f, -2000.0f }, FilterType::bell, 1000.0f, 30.0f },
        { "far below: -30 dB", { 591.14f, 3000.0f }, FilterType::bell, 1000.0f, -30.0f },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        // The returned index is the band that was filled, 0 in an empty fixture.
        EXPECT_EQ (f.display.addBandAt (c.position), 0) << c.name;
        EXPECT_EQ (f.value (0, "type"), (float) c.type) << c.name;
        EXPECT_NEAR (f.value (0, "freq"), c.frequency, c.frequency * 1.0e-4f) << c.name;
        EXPECT_NEAR (f.value (0, "gain"), c.gain, 1.0e-4f) << c.name;
    }
}

// The new band goes into the lowest index whose used flag is off. When all eight are used, nothing
// is written and -1 is returned.
TEST (EqDisplayMouse, AddsTheLowestFreeBandAndNothingWhenAllAreUsed)
{
    const struct
    {
        std::vector<int> used;
        int added;
    } cases[] = {
        { {}, 0 },
        { { 0, 1, 3 }, 2 },
        { { 1, 2, 3, 4, 5, 6, 7 }, 0 },
        { { 0, 1, 2, 3, 4, 5, 6 }, 7 },
        { { 0, 1, 2, 3, 4, 5, 6, 7 }, -1 },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        for (auto band : c.used)
            useBand (f.processor, band, FilterType::bell, defaultBandFrequencies[(size_t) band]);
        // Selects the last used band, so the full case can show that a refused add leaves the
        // selection alone.
        f.display.setSelectedBand (c.used.empty() ? -1 : c.used.back());
        const int selectedBefore = f.display.selectedBand;
        f.recorder.events.clear();

        // Into empty space near the bottom of the plot, away from every handle.
        f.mouse.doubleClick ({ 300.0f, 340.0f });

        if (c.added < 0)
        {
            // With every band used, the double click neither opens a gesture nor changes the
            // selection.
            EXPECT_TRUE (f.recorder.events.empty()) << "all used";
            EXPECT_EQ (f.display.selectedBand, selectedBefore);
            EXPECT_EQ (f.display.addBandAt ({ 300.0f, 340.0f }), -1);
        }
        else
        {
            EXPECT_EQ (f.value (c.added, "used"), 1.0f) << c.added;
            EXPECT_EQ (f.display.selectedBand, c.added);
            // 24 events are 8 gestures of begin, set and end each, so completeGestures yields
            // three events per parameter.
            EXPECT_EQ (f.recorder.events.size(), 24u) << c.added; // eight complete gestures
            EXPECT_EQ (gestureFaults (f.recorder.events), "");
        }
    }
}

// The three points lie right of the plot, below it, and half a pixel into its left edge. A double
// click there must neither add a band nor select one.
TEST (EqDisplayMouse, DoubleClickOutsideThePlotDoesNothing)
{
    MouseFixture f;
    for (const juce::Point<float> outside : { juce::Point<float> { 1040.0f, 100.0f }, { 400.0f, 380.0f }, { 0.5f, 100.0f } })
        f.mouse.doubleClick (outside);

    EXPECT_TRUE (f.recorder.events.empty());
    EXPECT_EQ (f.display.selectedBand, -1);
}

// Each step gives the pointer's offset from the press point, not from the previous step. So the
// value always follows the total movement since the press.
TEST (EqDisplayMouse, DragMovesFrequencyAndGainFromWhereItStarted)
{
    struct Step
    {
        float dx, dy;
        int modifiers;
    };
    const struct
    {
        const char* name;
        FilterType type;
        float scale; // DisplayScale index
        std::vector<Step> steps;
        // Going 100 px right multiplies the frequency by 2.1822, so 1000 Hz becomes 2182.2 Hz and
        // 100 px left becomes 458.24 Hz. With Shift, 1168.9 Hz is the same log distance divided by
        // 5.
        double frequency;
        float gain;
    } cases[] = {
        { "100 px right", FilterType::bell, 1.0f, { { 50.0f, 0.0f, 0 }, { 100.0f, 0.0f, 0 } }, 2182.2, 0.0f },
        { "100 px right with Shift", FilterType::bell, 1.0f, { { 100.0f, 0.0f, Modifiers::shiftModifier } }, 1168.9, 0.0f },
        { "Shift pressed halfway rescales the whole movement", FilterType::bell, 1.0f, { { 100.0f, -50.0f, 0 }, { 100.0f, -50.0f, Modifiers::shiftModifier } }, 1168.9, gainOfPixels (-10.0f) },
        { "50 px up", FilterType::bell, 1.0f, { { 0.0f, -50.0f, 0 } }, 1000.0, gainOfPixels (-50.0f) },
        { "low shelf 30 px down", FilterType::lowShelf, 1.0f, { { 0.0f, 30.0f, 0 } }, 1000.0, gainOfPixels (30.0f) },
        { "far left: 10 Hz", FilterType::bell, 1.0f, { { -2000.0f, 0.0f, 0 } }, 10.0, 0.0f },
        { "far right: 30 kHz", FilterType::bell, 1.0f, { { 2000.0f, 0.0f, 0 } }, 30000.0, 0.0f },
        { "far up on +-6: +30 dB", FilterType::bell, 0.0f, { { 0.0f, -3000.0f, 0 } }, 1000.0, 30.0f },
        { "far down on +-30: -30 dB", FilterType::bell, 3.0f, { { 0.0f, 5000.0f, 0 } }, 1000.0, -30.0f },
        { "a Low Cut keeps its gain", FilterType::lowCut, 1.0f, { { 100.0f, -50.0f, 0 } }, 2182.2, 5.0f },
        { "a notch keeps its gain", FilterType::notch, 1.0f, { { -100.0f, 80.0f, 0 } }, 458.24, 5.0f },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        setPlain (f.processor, "scale", c.scale);
        // Types up to highShelf carry gain and start at 0 dB. Others start at 5 dB, so the Low Cut
        // and notch cases can show that gain is left alone.
        useBand (f.processor, 3, c.type, 1000.0f, c.type <= FilterType::highShelf ? 0.0f : 5.0f);
        const auto start = f.display.handlePosition (3);
        f.recorder.events.clear();

        f.mouse.press (start);
        for (const auto& step : c.steps)
            f.mouse.dragTo (start + juce::Point<float> (step.dx, step.dy), step.modifiers);
        // The band stays held while the button is down, and release clears it again.
        EXPECT_EQ (f.display.dragBand, 3) << c.name;
        f.mouse.release (start + juce::Point<float> (c.steps.back().dx, c.steps.back().dy));

        EXPECT_NEAR (f.value (3, "freq"), c.frequency, c.frequency * 1.0e-3) << c.name;
        EXPECT_NEAR (f.value (3, "gain"), c.gain, 0.006f) << c.name;
        EXPECT_EQ (f.display.selectedBand, 3) << c.name;
        EXPECT_EQ (f.display.dragBand, -1) << c.name;

        // Both gestures stay open from press to release, whatever the type changes.
        const auto& log = f.recorder.events;
        ASSERT_GE (log.size(), 4u) << c.name;
        // The freq and gain gestures both open at the press, even for types without gain, and
        // close together at release.
        EXPECT_EQ (Log (log.begin(), log.begin() + 2), (Log { "begin b4_freq", "begin b4_gain" })) << c.name;
        EXPECT_EQ (Log (log.end() - 2, log.end()), (Log { "end b4_freq", "end b4_gain" })) << c.name;
        const bool gainType = c.type <= FilterType::highShelf;
        EXPECT_EQ (std::count (log.begin(), log.end(), "set b4_freq"), (long) c.steps.size()) << c.name;
        EXPECT_EQ (std::count (log.begin(), log.end(), "set b4_gain"), gainType ? (long) c.steps.size() : 0) << c.name;
        // Two begins plus two ends, plus one freq set per step, plus one gain set per step for
        // gain types. Two steps on a bell give 8 events.
        EXPECT_EQ (log.size(), 4u + c.steps.size() * (gainType ? 2u : 1u)) << c.name;
        EXPECT_EQ (gestureFaults (f.recorder.events), "") << c.name;
    }
}

// Alt at press switches the drag to the band's range, and horizontal movement is ignored.
// Frequency stays at 1000 Hz even after 120 px right.
TEST (EqDisplayMouse, AltDragChangesOnlyTheRangeOfBellsAndShelves)
{
    const struct
    {
        const char* name;
        FilterType type;
        float dy;
        float range;
    } cases[] = {
        { "bell, 50 px up", FilterType::bell, -50.0f, gainOfPixels (-50.0f) },
        { "high shelf, far down", FilterType::highShelf, 4000.0f, -30.0f },
        { "Low Cut: nothing changes", FilterType::lowCut, -50.0f, 0.0f },
        { "band-pass: nothing changes", FilterType::bandPass, 60.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        useBand (f.processor, 5, c.type, 1000.0f, 2.0f);
        const auto start = f.display.handlePosition (5);
        f.recorder.events.clear();

        f.mouse.press (start, Modifiers::altModifier);
        f.mouse.dragTo (start + juce::Point<float> (120.0f, c.dy), Modifiers::altModifier);
        // The mode is fixed at press, so letting go of Alt mid-drag still writes the range.
        f.mouse.dragTo (start + juce::Point<float> (120.0f, c.dy)); // Alt let go: still the range
        f.mouse.release (start + juce::Point<float> (120.0f, c.dy));

        EXPECT_NEAR (f.value (5, "range"), c.range, 0.006f) << c.name;
        EXPECT_NEAR (f.value (5, "freq"), 1000.0f, 0.01f) << c.name;
        EXPECT_NEAR (f.value (5, "gain"), 2.0f, 1.0e-4f) << c.name;
        const bool gainType = c.type <= FilterType::highShelf;
        // Cut and band-pass types still open and close the range gesture, but never write a value.
        EXPECT_EQ (f.recorder.events, gainType ? (Log { "begin b6_range", "set b6_range", "set b6_range", "end b6_range" })
                                               : (Log { "begin b6_range", "end b6_range" }))
            << c.name;
        // The test expects the range flag still set after release.
        EXPECT_TRUE (f.display.dragRange) << c.name;
    }
}

// Both left and right buttons are tried. A right press on empty space must not open a menu, which
// is why no modal component may exist.
TEST (EqDisplayMouse, ClicksOnEmptySpaceChangeNothing)
{
    for (const int button : { (int) Modifiers::leftButtonModifier, (int) Modifiers::rightButtonModifier })
    {
        MouseFixture f;
        useBand (f.processor, 2, FilterType::bell, 1000.0f);
        f.display.setSelectedBand (2);
        f.recorder.events.clear();

        const juce::Point<float> empty { 200.0f, 300.0f };
        // The press lands away from band 2's handle, and the drag passes over the plot without
        // catching anything.
        f.mouse.press (empty, 0, button);
        f.mouse.dragTo ({ 600.0f, 186.0f });
        f.mouse.release ({ 600.0f, 186.0f });

        EXPECT_TRUE (f.recorder.events.empty()) << button;
        EXPECT_EQ (f.display.selectedBand, 2) << button;
        EXPECT_EQ (f.display.dragBand, -1) << button;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no menu";
    }
}

TEST (EqDisplayMouse, WheelChangesQOrWithAltTheRange)
{
    const struct
    {
        const char* name;
        FilterType type;
        std::vector<float> deltas;
        bool reversed;
        int modifiers;
        float q, range;
    } cases[] = {
        { "+1: Q x 4.48", FilterType::bell, { 1.0f }, false, 0, 4.4817f, 0.0f },
        { "-1: Q x 0.223", FilterType::bell, { -1.0f }, false, 0, 0.2231f, 0.0f },
        { "reversed wheel", FilterType::bell, { 1.0f }, true, 0, 0.2231f, 0.0f },
        { "Q stops at 30", FilterType::bell, { 1.0f, 1.0f, 1.0f }, false, 0, 30.0f, 0.0f },
        { "Q stops at 0.1", FilterType::bell, { -1.0f, -1.0f }, false, 0, 0.1f, 0.0f },
        { "a notch's Q too", FilterType::notch, { 0.5f }, false, 0, 2.117f, 0.0f },
        { "Alt 0.25: range 3 dB", FilterType::bell, { 0.25f }, false, Modifiers::altModifier, 1.0f, 3.0f },
        { "Alt stops at +30 dB", FilterType::bell, { 1.0f, 1.0f, 1.0f }, false, Modifiers::altModifier, 1.0f, 30.0f },
        { "Alt stops at -30 dB", FilterType::bell, { -1.0f, -1.0f, -1.0f }, false, Modifiers::altModifier, 1.0f, -30.0f },
        { "Alt on a Low Cut: range too", FilterType::lowCut, { -0.5f }, false, Modifiers::altModifier, 1.0f, -6.0f },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        useBand (f.processor, 1, c.type, 1000.0f, 0.0f, 1.0f);
        f.recorder.events.clear();

        for (auto delta : c.deltas)
            f.mouse.wheel (f.display.handlePosition (1), delta, c.reversed, c.modifiers);

        EXPECT_NEAR (f.value (1, "q"), c.q, c.q * 1.0e-3f) << c.name;
        EXPECT_NEAR (f.value (1, "range"), c.range, 0.006f) << c.name;
        Log expected;
        // Each wheel event is one complete gesture, so n turns give n begin, set and end triples.
        for (size_t i = 0; i < c.deltas.size(); ++i)
            for (const auto& entry : completeGestures ({ c.modifiers != 0 ? "b2_range" : "b2_q" }))
                expected.push_back (entry);
        EXPECT_EQ (f.recorder.events, expected) << c.name;
    }
}

// A handle under the pointer wins over the selection. Without one, the wheel acts on the selected
// band, and only if that band is used.
TEST (EqDisplayMouse, WheelActsOnTheHandleUnderTheMouseElseOnTheSelectedBand)
{
    const struct
    {
        const char* name;
        int selected;
        bool overHandle; // over band 1's handle, else over empty space
        const char* changed;
    } cases[] = {
        { "over a handle", 4, true, "b2_q" },
        { "elsewhere: the selected band", 4, false, "b5_q" },
        { "elsewhere without a selection", -1, false, nullptr },
        { "elsewhere, the selected band not used", 6, false, nullptr },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        useBand (f.processor, 1, FilterType::bell, 200.0f);
        useBand (f.processor, 4, FilterType::bell, 5000.0f);
        f.display.setSelectedBand (c.selected);
        f.recorder.events.clear();

        f.mouse.wheel (c.overHandle ? f.display.handlePosition (1) : juce::Point<float> { 600.0f, 300.0f }, 0.5f);

        EXPECT_EQ (f.recorder.events, c.changed != nullptr ? completeGestures ({ c.changed }) : Log {}) << c.name;
    }
}

// Band 3 gets non-default gain, Q and slope, so the test can show they survive removal. Band 6
// shows that other bands are left untouched.
TEST (EqDisplayMouse, DoubleClickOnAHandleRemovesTheBandAndClearsTheSelection)
{
    MouseFixture f;
    useBand (f.processor, 3, FilterType::bell, 1000.0f, 4.0f, 2.0f);
    setPlain (f.processor, "b4_slope", 1.0f);
    useBand (f.processor, 6, FilterType::bell, 8000.0f);
    std::vector<int> selections;
    f.display.onBandSelected = [&] (int band) { selections.push_back (band); };
    const auto handle = f.display.handlePosition (3);
    f.mouse.move (handle);
    // The move sets hover first, so removal can be seen clearing it.
    ASSERT_EQ (f.display.hoverBand, 3);
    f.recorder.events.clear();

    f.mouse.doubleClick (handle);

    EXPECT_EQ (f.value (3, "used"), 0.0f);
    // The first click of the double click selects band 3, and the removal then deselects it.
    EXPECT_EQ (selections, (std::vector<int> { 3, -1 }));
    EXPECT_EQ (f.display.selectedBand, -1);
    EXPECT_EQ (f.display.hoverBand, -1);
    EXPECT_EQ (f.display.dragBand, -1);
    const auto& log = f.recorder.events;
    // Removal ends with one complete gesture on b4_used. It writes no other parameter of the band.
    EXPECT_EQ (Log (log.end() - 3, log.end()), completeGestures ({ "b4_used" }));
    EXPECT_EQ (gestureFaults (f.recorder.events), "");
    // The rest stays for when the band comes back.
    EXPECT_NEAR (f.value (3, "gain"), 4.0f, 1.0e-4f);
    EXPECT_NEAR (f.value (3, "q"), 2.0f, 1.0e-4f);
    EXPECT_EQ (f.value (3, "slope"), 1.0f);
    EXPECT_EQ (f.value (6, "used"), 1.0f);

    // The tooltip follows at the next movement: empty plot now.
    EXPECT_EQ (f.display.getTooltip(), juce::String::fromUTF8 (handleTooltip));
    f.mouse.move (handle);
    EXPECT_TRUE (f.display.getTooltip().endsWith ("Doppelklick: Band setzen"));

    // A double click that did not select the band first leaves another selection alone.
    useBand (f.processor, 3, FilterType::bell, 1000.0f, 4.0f, 2.0f);
    f.display.setSelectedBand (6);
    // A bare double-click event, with no press before it, so band 3 was never selected. The
    // removal still happens, but the selection of band 6 stays.
    f.display.mouseDoubleClick (f.mouse.event (handle, {}, 2));
    EXPECT_EQ (f.value (3, "used"), 0.0f);
    EXPECT_EQ (f.display.selectedBand, 6);
}

// Only a click count of exactly 2 acts. With 3 or 4 clicks, the later clicks land on the new
// handle or on the removed one's spot and change nothing more.
TEST (EqDisplayMouse, OnlyTheSecondClickAddsOrRemovesABand)
{
    for (const int count : { 2, 3, 4 })
    {
        SCOPED_TRACE (std::to_string (count) + " clicks");
        {
            // Into empty space: the second click adds a band, the later ones, landing on its
            // new handle, leave it there.
            MouseFixture f;
            const juce::Point<float> spot { f.display.frequencyToX (1000.0f), f.display.gainToY (6.0f) };
            f.mouse.clicks (spot, count);
            // Exactly one band was added, even though the third and fourth clicks land on its new
            // handle.
            EXPECT_EQ (f.value (0, "used"), 1.0f);
            EXPECT_EQ (f.value (1, "used"), 0.0f);
            EXPECT_EQ (f.display.selectedBand, 0);
            EXPECT_EQ (gestureFaults (f.recorder.events), "");
        }
        {
            // On a handle: the second click removes the band; the band keeps its settings.
            MouseFixture f;
            useBand (f.processor, 2, FilterType::lowShelf, 500.0f, 4.0f, 3.0f);
            setPlain (f.processor, "b3_range", -6.0f);
            setPlain (f.processor, "b3_on", 0.0f);
            setPlain (f.processor, "b3_place", (float) BandPlace::side);
            f.recorder.events.clear();
            f.mouse.clicks (f.display.handlePosition (2), count);
            EXPECT_EQ (f.value (2, "used"), 0.0f);
            // The clicks after the removal land on empty space again, yet must not add a new band
            // there.
            EXPECT_EQ (f.value (0, "used"), 0.0f) << "no band added in its place";
            EXPECT_EQ (f.value (2, "type"), (float) FilterType::lowShelf);
            EXPECT_NEAR (f.value (2, "freq"), 500.0f, 0.01f);
            EXPECT_NEAR (f.value (2, "gain"), 4.0f, 1.0e-4f);
            EXPECT_NEAR (f.value (2, "q"), 3.0f, 1.0e-4f);
            EXPECT_NEAR (f.value (2, "range"), -6.0f, 1.0e-4f);
            EXPECT_EQ (f.value (2, "on"), 0.0f);
            EXPECT_EQ (f.value (2, "place"), (float) BandPlace::side);
            EXPECT_EQ (f.display.selectedBand, -1);
            EXPECT_EQ (gestureFaults (f.recorder.events), "");
        }
    }
}

// The middle button is tried first. Its press still selects the band, but its drag must write
// nothing.
TEST (EqDisplayMouse, OnlyTheLeftButtonDragsAHandle)
{
    for (const int button : { (int) Modifiers::middleButtonModifier, (int) Modifiers::leftButtonModifier })
    {
        SCOPED_TRACE (button);
        MouseFixture f;
        useBand (f.processor, 1, FilterType::bell, 1000.0f);
        const auto handle = f.display.handlePosition (1);
        f.recorder.events.clear();

        f.mouse.press (handle, 0, button);
        // mouseDrag is called directly so that the event carries the tested button. The gesture
        // log then tells whether that button may drag.
        f.display.mouseDrag (f.mouse.event (handle + juce::Point<float> (100.0f, -50.0f), Modifiers (button)));
        f.mouse.release (handle + juce::Point<float> (100.0f, -50.0f));

        EXPECT_EQ (f.display.selectedBand, 1);
        EXPECT_EQ (gestureFaults (f.recorder.events), "");
        const bool left = button == Modifiers::leftButtonModifier;
        EXPECT_EQ (f.recorder.events.empty(), ! left);
        // A left drag of 100 px moves the frequency far more than 100 Hz, and the middle button
        // leaves it at 1000 Hz.
        EXPECT_EQ (std::abs (f.value (1, "freq") - 1000.0f) > 100.0f, left);
        EXPECT_EQ (f.display.dragBand, -1);
    }
}

// One fixture is used for every case, so each move also has to undo the hover set by the one
// before it.
TEST (EqDisplayMouse, HoverAndTooltipFollowTheMouse)
{
    MouseFixture f;
    useBand (f.processor, 2, FilterType::bell, 400.0f, 6.0f);
    const auto handle = f.display.handlePosition (2);
    f.recorder.events.clear();

    const struct
    {
        const char* name;
        juce::Point<float> position;
        int hover;
        const char* tooltip;
    } cases[] = {
        { "on a handle", handle + juce::Point<float> (5.0f, 5.0f), 2, handleTooltip },
        { "2.5 kHz at -3.26 dB", { f.display.frequencyToX (2500.0), f.display.gainToY (-3.26f) }, -1, "2.50 kHz \xc2\xb7 -3.3 dB \xc2\xb7 Doppelklick: Band setzen" },
        { "60 Hz at +1 dB", { f.display.frequencyToX (60.0), f.display.gainToY (1.0f) }, -1, "60 Hz \xc2\xb7 1.0 dB \xc2\xb7 Doppelklick: Band setzen" },
        { "the plot's top left pixel", { 1.0f, 1.0f }, -1, "10 Hz \xc2\xb7 13.0 dB \xc2\xb7 Doppelklick: Band setzen" },
        { "a hair below 0 dB", { f.display.frequencyToX (10000.0), f.display.gainToY (-0.02f) }, -1, "10.0 kHz \xc2\xb7 0.0 dB \xc2\xb7 Doppelklick: Band setzen" },
        { "on the decibel labels", { 1030.0f, 186.0f }, -1, "" },
        { "on the frequency labels", { 400.0f, 375.0f }, -1, "" },
        { "on the frame", { 0.0f, 186.0f }, -1, "" },
    };

    for (const auto& c : cases)
    {
        f.mouse.move (c.position);
        EXPECT_EQ (f.display.hoverBand, c.hover) << c.name;
        EXPECT_EQ (f.display.getTooltip(), juce::String::fromUTF8 (c.tooltip)) << c.name;
    }

    f.mouse.move (handle);
    // Leaving the component clears hover wherever the exit event lands. Moving, hovering and
    // exiting never write a parameter.
    f.display.mouseExit (f.mouse.event ({ 2000.0f, 2000.0f }));
    EXPECT_EQ (f.display.hoverBand, -1);
    EXPECT_TRUE (f.recorder.events.empty());
}
