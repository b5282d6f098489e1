#include "EqDisplay.h"

namespace
{
// Menu item ids: the first of each group stands for its index 0.
constexpr int firstTypeId = 1;
constexpr int firstSlopeId = 20;
constexpr int firstPlaceId = 30;
constexpr int onId = 40;
constexpr int deleteId = 41;
} // namespace

juce::PopupMenu EqDisplay::buildBandMenu (int band) const
{
    const auto snapshot = processor.getBandSnapshot (band);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Band " + juce::String (band + 1));
    for (int type = 0; type < numFilterTypes; ++type)
        menu.addItem (firstTypeId + type, filterTypeNames[(size_t) type], true, snapshot.type == type);

    juce::PopupMenu slopeMenu;
    for (int slope = 0; slope < numSlopes; ++slope)
        slopeMenu.addItem (firstSlopeId + slope, slopeText (slope), true, snapshot.slope == slope);
    const bool isCut = snapshot.type == (int) FilterType::lowCut || snapshot.type == (int) FilterType::highCut;
    menu.addSubMenu ("Steilheit", slopeMenu, isCut);

    // The channel texts are the "place" parameter's own choices.
    const auto& placeNames =
        dynamic_cast<juce::AudioParameterChoice&> (*processor.apvts.getParameter (bandParamId (band, "place"))).choices;
    juce::PopupMenu placeMenu;
    for (int place = 0; place < placeNames.size(); ++place)
        placeMenu.addItem (firstPlaceId + place, placeNames[place], true, snapshot.place == place);
    menu.addSubMenu ("Kanal", placeMenu, true);

    menu.addSeparator();
    menu.addItem (onId, "Aktiv", true, getBandParameter (band, "on") > 0.5f);
    menu.addItem (deleteId, juce::String::fromUTF8 ("Band l\xc3\xb6schen"), true, false);
    return menu;
}

void EqDisplay::showBandMenu (int band)
{
    // The framework draws a menu in its default look unless told otherwise. The menu keeps
    // only a weak reference to the look, and it is dismissed when its display is deleted.
    auto menu = buildBandMenu (band);
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [display = juce::Component::SafePointer<EqDisplay> (this), band] (int result) {
                            onBandMenuResult (result, display, band);
                        });
}

void EqDisplay::onBandMenuResult (int result, juce::Component::SafePointer<EqDisplay> display, int band)
{
    // A menu can outlive its display (the editor closed while it was open); 0 means dismissed.
    if (display == nullptr || result == 0)
        return;

    if (result >= firstTypeId && result < firstTypeId + numFilterTypes)
    {
        display->setBandParameterGesture (band, "type", (float) (result - firstTypeId));
    }
    else if (result >= firstSlopeId && result < firstSlopeId + numSlopes)
    {
        display->setBandParameterGesture (band, "slope", (float) (result - firstSlopeId));
    }
    else if (result >= firstPlaceId && result < firstPlaceId + numPlaces)
    {
        display->setBandParameterGesture (band, "place", (float) (result - firstPlaceId));
    }
    else if (result == onId)
    {
        display->setBandParameterGesture (band, "on", display->getBandParameter (band, "on") > 0.5f ? 0.0f : 1.0f);
    }
    else if (result == deleteId)
    {
        display->setBandParameterGesture (band, "used", 0.0f);
        display->setSelectedBand (-1);
    }

    display->repaint();
}
