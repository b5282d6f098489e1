#include "EqDisplay.h"

#include "Palette.h"

#include <cmath>

namespace
{
constexpr float lowestFrequency = 10.0f;
constexpr double frequencySpan = 3000.0; // 30 kHz / 10 Hz
constexpr float handleHitRadius = 14.0f;
constexpr float handleTopLimit = 10.0f;
constexpr float handleBottomMargin = 9.0f;
constexpr float gainAxisMargin = 14.0f; // +-scale lie this far inside the plot's edges
} // namespace

juce::Colour bandColour (int band)
{
    return juce::Colour (bandColours[(size_t) (band & (numBands - 1))]);
}

juce::String formatFrequency (float frequency)
{
    return hzValueToText (frequency, 0); // as the Frequenz knob and hosts show it
}

EqDisplay::EqDisplay (WellenbildmeisterProcessor& processorToShow)
    : processor (processorToShow)
    , preHistory ((size_t) fftSize, 0.0f)
    , postHistory ((size_t) fftSize, 0.0f)
    , fftBuffer ((size_t) (2 * fftSize), 0.0f)
    , hannWindow ((size_t) fftSize)
    , backdrop (palette::nearBlack)
{
    // The display fills all of its bounds (its corners with the backdrop), so that nothing
    // under it is drawn again whenever it repaints.
    setOpaque (true);

    for (size_t i = 0; i < hannWindow.size(); ++i)
        hannWindow[i] = 0.5f - 0.5f * std::cos (6.2831855f * (float) i / (float) (fftSize - 1));

    startTimer (33);
}

EqDisplay::~EqDisplay()
{
    // The editor can close while the mouse still holds a handle; a host would otherwise keep
    // the dragged parameters in touch mode.
    endDrag();
}

void EqDisplay::setSelectedBand (int band)
{
    if (band == selectedBand)
        return;

    selectedBand = band;
    if (onBandSelected)
        onBandSelected (band);
    repaint();
}

void EqDisplay::setBackdrop (const juce::FillType& fill)
{
    if (fill == backdrop)
        return;
    backdrop = fill;
    panelLayer.image = {}; // drawn again at the next paint
    repaint();
}

juce::Rectangle<float> EqDisplay::getPlotArea() const
{
    const int plotWidth = juce::jmax (0, juce::jmax (0, getWidth() - 2) - 40);
    const int plotHeight = juce::jmax (0, juce::jmax (0, getHeight() - 2) - 20);
    return { 1.0f, 1.0f, (float) plotWidth, (float) plotHeight };
}

float EqDisplay::getScaleDb() const
{
    return scaleRangeDb[(size_t) processor.readDisplayScale()];
}

double EqDisplay::displaySampleRate() const
{
    // Before the host prepares the processor it reports 0; any other rate that the processor
    // cannot run at, it runs as its fallback rate, and the display must draw that one.
    const auto reportedRate = processor.getSampleRate();
    return reportedRate == 0.0 ? 48000.0 : WellenbildmeisterProcessor::usableSampleRate (reportedRate);
}

double EqDisplay::xToFrequency (float x) const
{
    const float proportion = (x - 1.0f) / getPlotArea().getWidth();
    return lowestFrequency * std::exp (std::log (frequencySpan) * (double) proportion);
}

float EqDisplay::frequencyToX (double frequency) const
{
    const auto proportion = (float) (std::log (frequency / lowestFrequency) / std::log (frequencySpan));
    return proportion * getPlotArea().getWidth() + 1.0f;
}

float EqDisplay::gainToY (float gainDb) const
{
    return gainToY (gainDb, getScaleDb());
}

float EqDisplay::gainToY (float gainDb, float scaleDb) const
{
    const float centre = getPlotArea().getHeight() * 0.5f;
    return (centre + 1.0f) - (gainDb / scaleDb) * (centre - gainAxisMargin);
}

float EqDisplay::yToGain (float y) const
{
    const float centre = getPlotArea().getHeight() * 0.5f;
    return getScaleDb() * ((centre + 1.0f - y) / (centre - gainAxisMargin));
}

float EqDisplay::spectrumDbToY (float levelDb) const
{
    return (6.0f - levelDb) / 96.0f * getPlotArea().getHeight() + 1.0f;
}

juce::Point<float> EqDisplay::handlePosition (int band) const
{
    return handlePosition (processor.getBandSnapshot (band), getScaleDb());
}

juce::Point<float> EqDisplay::handlePosition (const BandSnapshot& snapshot, float scaleDb) const
{
    const float y = gainToY (filterHasGain (snapshot.type) ? snapshot.gain : 0.0f, scaleDb);
    const float lowestY = getPlotArea().getHeight() + 1.0f - handleBottomMargin;

    return { frequencyToX (snapshot.freq), y < handleTopLimit ? handleTopLimit : juce::jmin (y, lowestY) };
}

int EqDisplay::bandAtPosition (juce::Point<float> position) const
{
    float best = handleHitRadius;
    int result = -1;

    // Higher bands first, so among equally near handles the higher band wins; then the
    // selected band once more, which also wins a tie.
    const auto visit = [&] (int band, bool winsTie) {
        if (! processor.isBandUsed (band))
            return;
        const auto handle = handlePosition (band);
        const float distance = std::hypot (handle.x - position.x, handle.y - position.y);
        if (distance < best || (winsTie && distance == best))
        {
            best = distance;
            result = band;
        }
    };

    for (int band = numBands - 1; band >= 0; --band)
        visit (band, false);
    if (juce::isPositiveAndBelow (selectedBand, numBands))
        visit (selectedBand, true);

    return result;
}

juce::RangedAudioParameter* EqDisplay::findBandParameter (int band, const char* field) const
{
    return processor.apvts.getParameter (bandParamId (band, field));
}

void EqDisplay::beginBandGesture (int band, const char* field)
{
    if (auto* parameter = findBandParameter (band, field))
        parameter->beginChangeGesture();
}

void EqDisplay::setBandParameter (int band, const char* field, float value)
{
    if (auto* parameter = findBandParameter (band, field))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void EqDisplay::endBandGesture (int band, const char* field)
{
    if (auto* parameter = findBandParameter (band, field))
        parameter->endChangeGesture();
}

float EqDisplay::getBandParameter (int band, const char* field) const
{
    return processor.apvts.getRawParameterValue (bandParamId (band, field))->load();
}

void EqDisplay::setBandParameterGesture (int band, const char* field, float value)
{
    beginBandGesture (band, field);
    setBandParameter (band, field, value);
    endBandGesture (band, field);
}
