/*
 * Tests the band context menu of the EQ display. The describe helper flattens a built menu into
 * one text line per item, so a whole menu compares as a single vector. The tests check which
 * items, ticks and greyed states a band's parameters produce, and that each menu result turns into
 * exactly one complete parameter gesture on the band. They also check that a result still reaches
 * a band removed while the menu was open, but does nothing once the display is gone. With a
 * screen, two tests open the real menu by a right click and then dismiss it or close the display.
 */
#include "DisplayMouseTesting.h"
#include "VorlaLookAndFeel.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace juce
{
// Declared so the on-screen tests can pump messages themselves until the menu's modal state ends;
// passing true lets each call return when nothing is queued, so the loops end by the five-second
// timeout instead of waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's own message pump
}

namespace
{
using MenuLines = std::vector<std::string>; // UTF-8

// One line per item: id, text, "[x]" when ticked, "(greyed)" when disabled; submenus indented.
MenuLines describe (const juce::PopupMenu& menu, const std::string& indent = {})
{
    MenuLines lines;
    // The iterator walks one menu level; submenus are handled by the recursion below, so a
    // submenu's lines follow directly after its parent's line, two spaces deeper.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        std::string line = indent;
        if (item.isSectionHeader)
            line += "# ";
        else if (item.isSeparator)
            line += "---";
        else if (item.itemID != 0)
            line += std::to_string (item.itemID) + " ";
        line += item.text.toStdString();
        if (item.isTicked)
            line += " [x]";
        if (! item.isEnabled)
            line += " (greyed)";
        lines.push_back (line);

        // Recursion adds the submenu's lines with a deeper indent; a submenu's own tick or greyed
        // state stays on its parent's line.
        if (item.subMenu != nullptr)
            for (const auto& subLine : describe (*item.subMenu, indent + "  "))
                lines.push_back (subLine);
    }
    return lines;
}
} // namespace

// Band index 3 is shown as "Band 4"; slope 2 ticks ID 22 (20 + 2), place 3 ticks ID 33 (30 + 3),
// and with "on" at 0 Aktiv is unticked. The slope submenu is greyed for a bell, but it still shows
// the stored slope.
TEST (EqDisplayBandMenu, ShowsTypeSlopeChannelAndStateOfABell)
{
    MouseFixture f;
    useBand (f.processor, 3, FilterType::bell, 1000.0f);
    setPlain (f.processor, "b4_slope", 2.0f);
    setPlain (f.processor, "b4_place", 3.0f);
    setPlain (f.processor, "b4_on", 0.0f);
    // Clearing here means only events caused by building the menu are counted.
    f.recorder.events.clear();

    EXPECT_EQ (describe (f.display.buildBandMenu (3)),
               (MenuLines { "# Band 4",
                            "1 Glocke [x]",
                            "2 Low Shelf",
                            "3 High Shelf",
                            "4 Low Cut",
                            "5 High Cut",
                            "6 Notch",
                            "7 Bandpass",
                            "Steilheit (greyed)",
                            "  20 6 dB/Okt",
                            "  21 12 dB/Okt",
                            "  22 18 dB/Okt [x]",
                            "  23 24 dB/Okt",
                            "  24 36 dB/Okt",
                            "  25 48 dB/Okt",
                            "Kanal",
                            "  30 Stereo",
                            "  31 Links",
                            "  32 Rechts",
                            "  33 Mid [x]",
                            "  34 Side",
                            "---",
                            "40 Aktiv",
                            "41 Band l\xc3\xb6schen" }));
    EXPECT_TRUE (f.recorder.events.empty()) << "building the menu writes nothing";
}

// For cuts the slope submenu is enabled: slope 5 ticks ID 25 and slope 0 ticks ID 20; place 0
// ticks Stereo (30) and place 4 ticks Side (34).
TEST (EqDisplayBandMenu, ShowsTheSlopeOfACut)
{
    const struct
    {
        FilterType type;
        float slope, place;
        MenuLines expected;
    } cases[] = {
        { FilterType::highCut, 5.0f, 0.0f, { "# Band 8", "1 Glocke", "2 Low Shelf", "3 High Shelf", "4 Low Cut", "5 High Cut [x]", "6 Notch", "7 Bandpass", "Steilheit", "  20 6 dB/Okt", "  21 12 dB/Okt", "  22 18 dB/Okt", "  23 24 dB/Okt", "  24 36 dB/Okt", "  25 48 dB/Okt [x]", "Kanal", "  30 Stereo [x]", "  31 Links", "  32 Rechts", "  33 Mid", "  34 Side", "---", "40 Aktiv [x]", "41 Band l\xc3\xb6schen" } },
        { FilterType::lowCut, 0.0f, 4.0f, { "# Band 8", "1 Glocke", "2 Low Shelf", "3 High Shelf", "4 Low Cut [x]", "5 High Cut", "6 Notch", "7 Bandpass", "Steilheit", "  20 6 dB/Okt [x]", "  21 12 dB/Okt", "  22 18 dB/Okt", "  23 24 dB/Okt", "  24 36 dB/Okt", "  25 48 dB/Okt", "Kanal", "  30 Stereo", "  31 Links", "  32 Rechts", "  33 Mid", "  34 Side [x]", "---", "40 Aktiv [x]", "41 Band l\xc3\xb6schen" } },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        useBand (f.processor, 7, c.type, 100.0f);
        setPlain (f.processor, "b8_slope", c.slope);
        setPlain (f.processor, "b8_place", c.place);
        EXPECT_EQ (describe (f.display.buildBandMenu (7)), c.expected) << (int) c.type;
    }
}

// Result IDs map to fields as 1 to 7 for type (value result - 1, so 4 gives type 3), 20 to 25 for
// slope, 30 to 34 for place, 40 for toggling "on" (from 1 to 0 here) and 41 for clearing "used".
// Zero, negative values, the gaps and anything past 41 change nothing.
TEST (EqDisplayBandMenu, EveryResultIsOneCompleteGesture)
{
    const struct
    {
        int result;
        const char* field; // nullptr: nothing happens
        float value;
    } cases[] = {
        { 0, nullptr, 0.0f },
        { 1, "type", 0.0f },
        { 2, "type", 1.0f },
        { 4, "type", 3.0f },
        { 7, "type", 6.0f },
        { 20, "slope", 0.0f },
        { 22, "slope", 2.0f },
        { 25, "slope", 5.0f },
        { 30, "place", 0.0f },
        { 32, "place", 2.0f },
        { 34, "place", 4.0f },
        { 40, "on", 0.0f },
        { 41, "used", 0.0f },
        { -1, nullptr, 0.0f },
        { 8, nullptr, 0.0f },
        { 19, nullptr, 0.0f },
        { 26, nullptr, 0.0f },
        { 29, nullptr, 0.0f },
        { 35, nullptr, 0.0f },
        { 39, nullptr, 0.0f },
        { 42, nullptr, 0.0f },
        { 1000, nullptr, 0.0f },
    };

    for (const auto& c : cases)
    {
        MouseFixture f;
        useBand (f.processor, 2, FilterType::bell, 1000.0f, 4.0f, 2.0f);
        useBand (f.processor, 5, FilterType::bell, 5000.0f);
        setPlain (f.processor, "b3_slope", 3.0f);
        f.display.setSelectedBand (5); // removing band 3 clears any selection
        f.recorder.events.clear();

        // The result is handed over the same way the menu's callback would deliver it: the code,
        // the display and the band index.
        EqDisplay::onBandMenuResult (c.result, &f.display, 2);

        if (c.field == nullptr)
        {
            EXPECT_TRUE (f.recorder.events.empty()) << c.result;
            EXPECT_EQ (f.display.selectedBand, 5) << c.result;
            continue;
        }
        // The recorded events must equal one complete gesture on that band's field alone, so no
        // other parameter is touched.
        EXPECT_EQ (f.recorder.events, completeGestures ({ bandParamId (2, c.field) })) << c.result;
        EXPECT_EQ (f.value (2, c.field), c.value) << c.result;
        // Only result 41 removes band index 2, which drops the selection to -1; every other result
        // leaves band 5 selected.
        EXPECT_EQ (f.display.selectedBand, c.result == 41 ? -1 : 5) << c.result;
        // Another type keeps the band's gain and Q.
        EXPECT_NEAR (f.value (2, "gain"), 4.0f, 1.0e-4f) << c.result;
        EXPECT_NEAR (f.value (2, "q"), 2.0f, 1.0e-4f) << c.result;
    }
}

TEST (EqDisplayBandMenu, AktivTogglesAndResultsReachARemovedBandButNotAGoneDisplay)
{
    MouseFixture f;
    useBand (f.processor, 0, FilterType::bell, 1000.0f);

    // Result 40 flips "on" each time, so two calls bring it back to 1.
    EqDisplay::onBandMenuResult (40, &f.display, 0);
    EXPECT_EQ (f.value (0, "on"), 0.0f);
    EqDisplay::onBandMenuResult (40, &f.display, 0);
    EXPECT_EQ (f.value (0, "on"), 1.0f);

    // The host removed the band while the menu was open: the result still acts on it.
    setPlain (f.processor, "b1_used", 0.0f);
    // Result 5 still sets band 0's type to 4 (High Cut) although the band is no longer in use.
    EqDisplay::onBandMenuResult (5, &f.display, 0);
    EXPECT_EQ (f.value (0, "type"), 4.0f);

    // The editor, and the display with it, closed while the menu was open.
    auto display = std::make_unique<EqDisplay> (f.processor);
    // The SafePointer turns null when the display is destroyed, so every call below gets a null
    // display; even 41 must record no events.
    juce::Component::SafePointer<EqDisplay> gone (display.get());
    display.reset();
    f.recorder.events.clear();
    for (int result : { 1, 22, 33, 40, 41 })
        EqDisplay::onBandMenuResult (result, gone, 0);
    EXPECT_TRUE (f.recorder.events.empty());
}

TEST (EqDisplayBandMenu, RightClickOnAHandleSelectsItAndOpensTheMenuOnScreen)
{
    SKIP_WITHOUT_DISPLAY ("the menu needs a display to open on");

    MouseFixture f;
    useBand (f.processor, 1, FilterType::bell, 1000.0f);
    useBand (f.processor, 6, FilterType::bell, 200.0f);
    f.display.setSelectedBand (6);
    f.display.addToDesktop (0);
    f.display.setVisible (true);
    f.recorder.events.clear();

    auto* modal = juce::ModalComponentManager::getInstance();
    // A right-button press on band 1's handle must select it without starting a drag and open the
    // menu as the only modal component.
    f.mouse.press (f.display.handlePosition (1), 0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (f.display.selectedBand, 1);
    EXPECT_EQ (f.display.dragBand, -1) << "no drag";
    EXPECT_EQ (modal->getNumModalComponents(), 1) << "the menu";
    f.mouse.release (f.display.handlePosition (1));

    // Dismissal finishes asynchronously. The first loop pumps messages until no modal component is
    // left or five seconds pass; the extra dispatches let the dismissed menu's answer, result 0,
    // reach the display.
    juce::PopupMenu::dismissAllActiveMenus();
    const auto timeout = juce::Time::getMillisecondCounter() + 5000;
    while (modal->getNumModalComponents() > 0 && juce::Time::getMillisecondCounter() < timeout)
        juce::dispatchNextMessageOnSystemQueue (true);
    for (int i = 0; i < 50; ++i) // let the dismissed menu's answer arrive
        juce::dispatchNextMessageOnSystemQueue (true);

    EXPECT_EQ (modal->getNumModalComponents(), 0);
    EXPECT_TRUE (f.recorder.events.empty()) << "a dismissed menu changes nothing";
    // The band is still in use, so dismissing did not act as "Band löschen".
    EXPECT_EQ (f.value (1, "used"), 1.0f);
    f.display.removeFromDesktop();
}

TEST (EqDisplayBandMenu, MenuOnScreenTakesTheDisplaysLookAndGoesWithTheDisplay)
{
    SKIP_WITHOUT_DISPLAY ("the menu needs a display to open on");

    // The look and feel is declared first, so it outlives the display and the menu that borrow it.
    VorlaLookAndFeel lookAndFeel;
    WellenbildmeisterProcessor processor;
    useBand (processor, 1, FilterType::bell, 1000.0f);
    auto display = std::make_unique<EqDisplay> (processor);
    display->setSize (1068, 392);
    display->setLookAndFeel (&lookAndFeel);
    display->addToDesktop (0);
    display->setVisible (true);

    DisplayMouse mouse { *display };
    mouse.press (display->handlePosition (1), 0, juce::ModifierKeys::rightButtonModifier);
    mouse.release (display->handlePosition (1));
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    // The menu must use the display's look and feel rather than the default one.
    EXPECT_EQ (&menu->getLookAndFeel(), &lookAndFeel);

    // The editor closed while the menu is open: the framework dismisses the menu.
    display->setLookAndFeel (nullptr);
    display.reset();
    auto* modal = juce::ModalComponentManager::getInstance();
    const auto timeout = juce::Time::getMillisecondCounter() + 5000;
    // Destroying the display should make the framework close the menu; the loop waits up to five
    // seconds for the modal count to reach zero.
    while (modal->getNumModalComponents() > 0 && juce::Time::getMillisecondCounter() < timeout)
        juce::dispatchNextMessageOnSystemQueue (true);
    EXPECT_EQ (modal->getNumModalComponents(), 0);
}
