#include "EqDisplay.h"

#include <cmath>

namespace
{
constexpr double lowestFrequency = 10.0;
constexpr double highestFrequency = 30000.0;
constexpr float gainLimitDb = 30.0f; // gain and range, both directions
constexpr float lowestQ = 0.1f;
constexpr float highestQ = 30.0f;
constexpr float fineDragFactor = 0.2f;
constexpr float qWheelExponent = 1.5f;   // Q is multiplied by exp (1.5 x wheel delta)
constexpr float rangeWheelDb = 12.0f;    // range change per wheel unit
constexpr double lowCutBelow = 30.0;     // a new band this low becomes a Low Cut...
constexpr double highCutAbove = 15000.0; // ...and this high a High Cut
constexpr float newBellQ = 1.0f;
constexpr float newCutQ = 0.707f;

float limitFrequency (double frequency)
{
    return (float) juce::jlimit (lowestFrequency, highestFrequency, frequency);
}

float limitGain (float gainDb)
{
    return juce::jlimit (-gainLimitDb, gainLimitDb, gainDb);
}
} // namespace

void EqDisplay::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.position;
    const int band = bandAtPosition (position);
    if (band != hoverBand)
    {
        hoverBand = band;
        repaint();
    }

    if (band >= 0)
        setTooltip (juce::String::fromUTF8 ("Ziehen: Frequenz/Gain \xc2\xb7 ") + altKeyName
                    + juce::String::fromUTF8 (" ziehen: Dynamik \xc2\xb7 Mausrad: Q \xc2\xb7 Doppelklick: l\xc3\xb6schen"));
    else if (getPlotArea().contains (position))
        setTooltip (formatFrequency ((float) xToFrequency (position.x)) + juce::String::fromUTF8 (" \xc2\xb7 ")
                    + decimalText (yToGain (position.y), 1)
                    + juce::String::fromUTF8 (" dB \xc2\xb7 Doppelklick: Band setzen"));
    else
        setTooltip ({});
}

void EqDisplay::mouseExit (const juce::MouseEvent&)
{
    hoverBand = -1;
    repaint();
}

void EqDisplay::mouseDown (const juce::MouseEvent& event)
{
    const int band = bandAtPosition (event.position);
    if (band < 0)
    {
        dragBand = -1;
        return;
    }

    setSelectedBand (band);

    if (event.mods.isRightButtonDown())
    {
        showBandMenu (band);
        return;
    }
    if (! event.mods.isLeftButtonDown())
    {
        dragBand = -1;
        return;
    }

    dragBand = band;
    dragRange = event.mods.isAltDown();
    dragStart = event.position;
    dragStartFreq = getBandParameter (band, "freq");
    dragStartGain = getBandParameter (band, "gain");
    dragStartRange = getBandParameter (band, "range");

    // Open for every type, also where the drag then leaves gain or range alone; mouseUp closes them.
    if (dragRange)
    {
        beginBandGesture (band, "range");
    }
    else
    {
        beginBandGesture (band, "freq");
        beginBandGesture (band, "gain");
    }
}

void EqDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (dragBand < 0)
        return;

    // Always measured from the start of the drag, so pressing or releasing Shift rescales
    // the whole movement.
    const float factor = event.mods.isShiftDown() ? fineDragFactor : 1.0f;
    const float dx = (event.position.x - dragStart.x) * factor;
    const float dy = (event.position.y - dragStart.y) * factor;
    const float gainChange = yToGain (gainToY (0.0f) + dy);
    const bool gainType = filterHasGain (processor.getBandSnapshot (dragBand).type);

    if (! dragRange)
    {
        setBandParameter (dragBand, "freq", limitFrequency (xToFrequency (frequencyToX (dragStartFreq) + dx)));
        if (gainType)
            setBandParameter (dragBand, "gain", limitGain (dragStartGain + gainChange));
    }
    else if (gainType)
    {
        setBandParameter (dragBand, "range", limitGain (dragStartRange + gainChange));
    }

    repaint();
}

void EqDisplay::mouseUp (const juce::MouseEvent&)
{
    if (dragBand < 0)
        return;

    endDrag();
    repaint();
}

void EqDisplay::endDrag()
{
    if (dragBand < 0)
        return;

    if (dragRange)
    {
        endBandGesture (dragBand, "range");
    }
    else
    {
        endBandGesture (dragBand, "freq");
        endBandGesture (dragBand, "gain");
    }

    dragBand = -1;
}

void EqDisplay::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The framework calls this again for a third and later quick click; those would take
    // away a band just added, or remove one and add a new one in its place.
    if (event.getNumberOfClicks() != 2)
        return;

    const int band = bandAtPosition (event.position);

    if (band >= 0)
    {
        // The other parameters keep their values for when the band is added again.
        setBandParameterGesture (band, "used", 0.0f);
        if (band == selectedBand)
            setSelectedBand (-1);
        hoverBand = -1;
        dragBand = -1;
        repaint();
    }
    else if (getPlotArea().contains (event.position))
    {
        addBandAt (event.position);
    }
}

void EqDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    int band = bandAtPosition (event.position);
    if (band < 0)
        band = selectedBand;
    if (band < 0 || ! processor.isBandUsed (band))
        return;

    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    if (event.mods.isAltDown())
        setBandParameterGesture (band, "range", limitGain (getBandParameter (band, "range") + rangeWheelDb * delta));
    else
        setBandParameterGesture (band, "q", juce::jlimit (lowestQ, highestQ, getBandParameter (band, "q") * std::exp (qWheelExponent * delta)));

    repaint();
}

int EqDisplay::addBandAt (juce::Point<float> position)
{
    int band = 0;
    while (band < numBands && processor.isBandUsed (band))
        ++band;
    if (band == numBands)
        return -1;

    const float frequency = limitFrequency (xToFrequency (position.x));
    const auto type = frequency < lowCutBelow    ? FilterType::lowCut
                      : frequency > highCutAbove ? FilterType::highCut
                                                 : FilterType::bell;
    const bool bell = type == FilterType::bell;
    const float gain = bell ? std::round (limitGain (yToGain (position.y)) * 10.0f) / 10.0f : 0.0f;

    // "used" last, so the band comes in with its new values; slope, threshold, attack and
    // release keep what they were.
    setBandParameterGesture (band, "type", (float) type);
    setBandParameterGesture (band, "freq", frequency);
    setBandParameterGesture (band, "gain", gain);
    setBandParameterGesture (band, "q", bell ? newBellQ : newCutQ);
    setBandParameterGesture (band, "range", 0.0f);
    setBandParameterGesture (band, "on", 1.0f);
    setBandParameterGesture (band, "place", (float) BandPlace::stereo);
    setBandParameterGesture (band, "used", 1.0f);

    setSelectedBand (band);
    return band;
}
