#include "DisplayMouseTesting.h"
#include "WellenbildmeisterEditor.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

// The display inside the real editor: what the mouse does there reaches the band controls,
// and the host sees every change inside a gesture.
TEST (EqDisplayInEditor, MouseEditsReachTheBandControls)
{
    WellenbildmeisterProcessor processor;
    editor_testing::ParameterRecorder recorder { processor };
    WellenbildmeisterEditor editor { processor };
    auto& display = editor.display;
    DisplayMouse mouse { display };
    ASSERT_EQ (display.getWidth(), 1068);
    ASSERT_EQ (display.getHeight(), 392);
    ASSERT_EQ (editor.currentBand, -1);

    // A bell at 1000 Hz, +6 dB: the controls bind to it at once.
    const juce::Point<float> added { display.frequencyToX (1000.0), display.gainToY (6.0f) };
    mouse.doubleClick (added);
    EXPECT_EQ (editor.currentBand, 0);
    EXPECT_NEAR (editor.knobs[0].slider.getValue(), 1000.0, 0.1);
    EXPECT_NEAR (editor.knobs[1].slider.getValue(), 6.0, 1.0e-4);
    EXPECT_EQ (editor.typeCombo.getSelectedItemIndex(), 0);

    // Dragged 100 px right and 50 px up: the knobs follow every step.
    mouse.press (added);
    mouse.dragTo (added + juce::Point<float> (100.0f, -50.0f));
    EXPECT_NEAR (editor.knobs[0].slider.getValue(), 2182.2, 2.0);
    EXPECT_NEAR (editor.knobs[1].slider.getValue(), 6.0 + 50.0 * 12.0 / 171.0, 0.006);
    mouse.release (added + juce::Point<float> (100.0f, -50.0f));

    // The wheel over the handle: Q, shown by the Q knob.
    mouse.wheel (display.handlePosition (0), 1.0f);
    EXPECT_NEAR (editor.knobs[2].slider.getValue(), 4.4817, 0.005);

    // Through the band menu: a Low Cut, then removed, which unbinds the controls.
    EqDisplay::onBandMenuResult (4, &display, 0);
    EXPECT_EQ (editor.typeCombo.getSelectedItemIndex(), 3);
    EqDisplay::onBandMenuResult (41, &display, 0);
    EXPECT_EQ (editor.currentBand, -1);
    EXPECT_EQ (display.selectedBand, -1);

    EXPECT_EQ (gestureFaults (recorder.events), "");
}

// The editor closed while the mouse still holds a handle: the host must not be left with a
// parameter in touch mode, so the drag's gestures end with the display.
TEST (EqDisplayInEditor, ClosingTheEditorInTheMiddleOfADragEndsItsGestures)
{
    const struct
    {
        const char* name;
        int modifiers;
        Log expectedEnds;
    } cases[] = { { "frequency and gain", 0, { "end b1_freq", "end b1_gain" } },
                  { "range (Alt)", juce::ModifierKeys::altModifier, { "end b1_range" } } };

    for (const auto& c : cases)
    {
        editor_testing::EditorFixture f;
        useBand (f.processor, 0, FilterType::bell, 1000.0f);
        editor_testing::ParameterRecorder recorder { f.processor };
        auto& display = f.openEditor().display;
        DisplayMouse mouse { display };

        const auto handle = display.handlePosition (0);
        mouse.press (handle, c.modifiers);
        mouse.dragTo (handle + juce::Point<float> (40.0f, -30.0f), c.modifiers);
        const auto eventsBeforeClosing = recorder.events.size();
        f.editor.reset();

        EXPECT_EQ (gestureFaults (recorder.events), "") << c.name;
        EXPECT_EQ (Log (recorder.events.begin() + (std::ptrdiff_t) eventsBeforeClosing, recorder.events.end()), c.expectedEnds)
            << c.name;
    }
}
