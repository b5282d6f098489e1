/*
 * Builds the plug-in window. The constructor creates every control inside the content component,
 * attaches the global controls to processor parameters, sets a fixed-aspect resize range, binds
 * the lowest band in use and then starts the 66 ms timer. resized lays everything out in the 1100
 * x 760 design space and scales the content to the window's width. Band buttons, the delete button
 * and the display's selection call the editor's handler methods.
 */
#include "WellenbildmeisterEditor.h"

#include "ProductInfo.h"

namespace
{
// The filter panel's row uses all seven entries of knobs; the output knob is laid out on its own.
constexpr int knobCount = 7;
} // namespace

// Covers x 16..1084 and y 112..504 of the design space, between the header and the panels that
// begin at y 514.
const juce::Rectangle<int> WellenbildmeisterEditor::displayBounds { 16, 112, 1068, 392 };

WellenbildmeisterEditor::WellenbildmeisterEditor (WellenbildmeisterProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit)
    , eqProcessor (processorToEdit)
    , display (processorToEdit)
    , outputMeter (&processorToEdit.outputPeak)
{
    // The look-and-feel is a member, so the destructor must detach it again before that member is
    // destroyed.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);
    content.addAndMakeVisible (display);

    // The link shows no text: it is an invisible click area over the header's logo.
    const juce::String website (productInfo::website);
    websiteLink.setURL (juce::URL (website));
    // The tooltip shows only what follows the first "://"; passing false leaves the separator
    // itself out.
    websiteLink.setTooltip (website.fromFirstOccurrenceOf ("://", false, false));
    websiteLink.setTitle ("Ruvod Iziz Website");
    content.addAndMakeVisible (websiteLink);

    // Each row has four buttons. The analyzer row's buttons 1 to 3 get tooltips just below, and
    // button 0 gets none.
    setupToggleRow (analyzerButtons, analyzerLabel, "ANALYZER", "analyzer", analyzerAttachment);
    setupToggleRow (scaleButtons, scaleLabel, "SKALA", "scale", scaleAttachment);
    analyzerButtons[1].setTooltip ("Spektrum vor dem EQ");
    analyzerButtons[2].setTooltip ("Spektrum nach dem EQ");
    analyzerButtons[3].setTooltip ("Vorher grau, nachher blau");

    for (int i = 0; i < numBands; ++i)
    {
        auto& button = bandButtons[(size_t) i];
        button.setButtonText (juce::String (i + 1));
        // Joins the buttons into one segmented strip: every button except the last connects on the
        // right, and every one except the first connects on the left.
        button.setConnectedEdges ((i < numBands - 1 ? juce::Button::ConnectedOnRight : 0)
                                  | (i > 0 ? juce::Button::ConnectedOnLeft : 0));
        button.setTooltip ("Band " + juce::String (i + 1)
                           + juce::String::fromUTF8 (" wählen (ein unbenutztes Band wird als Glocke angelegt)"));
        // i is captured by value, so each button reports its own band index.
        button.onClick = [this, i] { onBandButtonClick (i); };
        content.addAndMakeVisible (button);
    }

    activeButton.setButtonText ("Aktiv");
    activeButton.setClickingTogglesState (true);
    activeButton.setTooltip (juce::String::fromUTF8 ("Band ein- oder ausschalten (Bypass), ohne es zu löschen"));
    content.addAndMakeVisible (activeButton);

    deleteButton.setButtonText (juce::String::fromUTF8 ("Löschen"));
    deleteButton.setTooltip ("Band entfernen");
    deleteButton.onClick = [this] { onDeleteClick(); };
    content.addAndMakeVisible (deleteButton);

    for (auto* label : { &typeLabel, &slopeLabel, &placeLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        content.addAndMakeVisible (*label);
    }
    typeLabel.setText ("Typ", juce::dontSendNotification);
    slopeLabel.setText ("Steilheit", juce::dontSendNotification);
    placeLabel.setText ("Kanal", juce::dontSendNotification);
    setupCombo (typeCombo, bandParamId (0, "type"), "Filtertyp");
    setupCombo (slopeCombo, bandParamId (0, "slope"), juce::String::fromUTF8 ("Flankensteilheit für Low Cut und High Cut"));
    setupCombo (placeCombo, bandParamId (0, "place"),
                "Auf welchen Kanal das Band wirkt: Stereo, nur links oder rechts, Mitte oder Seiten");

    setupKnob (knobs[0], "Frequenz", "Frequenz des Bands");
    setupKnob (knobs[1], "Gain", "Anhebung oder Absenkung");
    setupKnob (knobs[2], "Q", juce::String::fromUTF8 ("Güte: klein = breit, groß = schmal"));
    setupKnob (knobs[3], "Dynamik",
               juce::String::fromUTF8 ("Wie weit das Band bei lautem Signal zusätzlich regelt: negativ absenken, positiv anheben. 0 = statisch"));
    setupKnob (knobs[4], "Schwelle", "Ab diesem Pegel im Band greift die Dynamik");
    setupKnob (knobs[5], "Attack", "Wie schnell die Dynamik zugreift");
    setupKnob (knobs[6], "Release", juce::String::fromUTF8 ("Wie schnell sie wieder loslässt"));
    setupKnob (outputKnob, "Ausgang", "Ausgangspegel");
    outputKnob.label.setVisible (false); // the panel heading names the knob
    // Only the output knob is attached in the constructor, and only to the global "output"
    // parameter; the seven band knobs are not attached here.
    outputKnob.attachment = std::make_unique<KnobAttachment> (eqProcessor.apvts, "output", outputKnob.slider);

    content.addAndMakeVisible (outputMeter);

    // A band picked on the display comes back through onDisplayBandSelected.
    display.onBandSelected = [this] (int band) { onDisplayBandSelected (band); };

    // The controls were added before the editor had its look-and-feel reachable from them.
    content.sendLookAndFeelChange();

    setResizable (true, true);
    // Allows 825 x 570 up to 2200 x 1520. The aspect ratio is fixed at 1100 / 760 so the single
    // width-based scale in resized fits the height as well.
    setResizeLimits (designWidth * 3 / 4, designHeight * 3 / 4, designWidth * 2, designHeight * 2);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    // The first setSize runs resized, which does the first layout and scaling.
    setSize (designWidth, designHeight);

    // Bind the lowest band in use. The display's selection is set first: its callback binds
    // the band once, and the timer run inside selectBand then already finds the display
    // agreeing with the binding.
    int initialBand = -1;
    // Stops at the first band in use. If no band is in use, initialBand stays -1 and the controls
    // stay unbound.
    for (int band = 0; band < numBands && initialBand < 0; ++band)
        if (eqProcessor.isBandUsed (band))
            initialBand = band;
    display.setSelectedBand (initialBand);
    selectBand (initialBand);

    // Started only after the first binding, at 66 ms, about fifteen updates a second.
    startTimer (66);
}

WellenbildmeisterEditor::~WellenbildmeisterEditor()
{
    // Without this, the child components would keep a pointer to lookAndFeel after the member is
    // destroyed.
    setLookAndFeel (nullptr);
}

void WellenbildmeisterEditor::paint (juce::Graphics&)
{
    // The content component covers the whole window.
}

void WellenbildmeisterEditor::resized()
{
    // The content keeps the design size and only its transform changes, so every bound below is in
    // design units. A 1650-pixel-wide window gives a scale of 1.5.
    content.setBounds (0, 0, designWidth, designHeight);
    const float scale = (float) getWidth() / (float) designWidth;
    content.setTransform (juce::AffineTransform::scale (scale));

    websiteLink.setBounds (18, 8, 330, 92);
    analyzerLabel.setBounds (646, 12, 86, 28);
    scaleLabel.setBounds (646, 46, 86, 28);
    // Each button is 86 wide, starting at x 738; the fourth ends at 738 + 3 * 86 + 86 = 1082.
    for (int i = 0; i < 4; ++i)
    {
        analyzerButtons[(size_t) i].setBounds (738 + 86 * i, 12, 86, 28);
        scaleButtons[(size_t) i].setBounds (738 + 86 * i, 46, 86, 28);
    }
    display.setBounds (displayBounds);
    // The display gets the content's gradient shifted by its own position, so the content's point
    // (16, 112) becomes the display's (0, 0) and the two backgrounds line up.
    display.setBackdrop (juce::FillType (content.background()).transformed (juce::AffineTransform::translation (-displayBounds.getPosition().toFloat())));

    // Content paints these panel rectangles, and its frame cache compares them to decide when to
    // redraw.
    content.bandArea = { 16, 514, 296, 232 };
    content.filterArea = { 320, 514, 640, 232 };
    content.outputArea = { 968, 514, 116, 232 };

    for (int i = 0; i < numBands; ++i)
        bandButtons[(size_t) i].setBounds (30 + 33 * i, 546, 33, 28);
    activeButton.setBounds (30, 584, 130, 26);
    deleteButton.setBounds (168, 584, 126, 26);
    typeLabel.setBounds (30, 624, 72, 28);
    typeCombo.setBounds (106, 624, 188, 28);
    slopeLabel.setBounds (30, 660, 72, 28);
    slopeCombo.setBounds (106, 660, 188, 28);
    placeLabel.setBounds (30, 696, 72, 28);
    placeCombo.setBounds (106, 696, 188, 28);

    const auto& filterArea = content.filterArea;
    // Column width is (640 - 20) / 7 = 88 in integer division. Labels start 10 pixels into the
    // panel; sliders start 16 in and are 12 narrower, so slider 3 sits at 320 + 16 + 264 = 600 and
    // is 76 wide.
    const int column = (filterArea.getWidth() - 20) / knobCount;
    for (int i = 0; i < knobCount; ++i)
    {
        knobs[(size_t) i].label.setBounds (filterArea.getX() + 10 + column * i, 544, column, 18);
        knobs[(size_t) i].slider.setBounds (filterArea.getX() + 16 + column * i, 564, column - 12, 118);
    }
    // Puts the dynamics heading over knob 3, Dynamik: 320 + 264 + 22 = 606.
    content.dynamicsHeadingX = filterArea.getX() + 3 * column + 22;

    const auto& outputArea = content.outputArea;
    outputKnob.slider.setBounds (outputArea.getX() + 8, 564, 72, 118);
    // The meter hugs the output panel's right edge: 968 + 116 - 30 = 1054.
    outputMeter.setBounds (outputArea.getRight() - 30, 548, 16, 182);
}
