/*
 * Sets each given band's parameters through the processor's parameter tree, as a host would, and
 * checks that every parameter reads back the value it was given. applyBandSettings walks the bands
 * in order and sets ten fields per band, each through setParameter.
 */
#include "BandSetting.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace
{
void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float value)
{
    auto* parameter = apvts.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());

    // The plain value is mapped to the normalised range before being sent, so the host-facing path
    // is the one exercised.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    const auto stored = apvts.getRawParameterValue (id)->load();
    // The tolerance is relative above magnitude 1: a freq of 1000 may be off by 1, a gain of 0.5
    // by 0.001, so clamped or snapped values throw.
    if (std::abs (stored - value) > 1.0e-3f * std::max (1.0f, std::abs (value)))
        throw std::runtime_error ("parameter " + id.toStdString() + " took " + std::to_string (stored)
                                  + " instead of " + std::to_string (value));
}
} // namespace

void applyBandSettings (WellenbildmeisterProcessor& processor, const std::vector<BandSetting>& bands)
{
    auto& apvts = processor.apvts;
    for (int b = 0; b < (int) bands.size(); ++b)
    {
        const auto& band = bands[(size_t) b];
        const auto set = [&apvts, b] (const char* field, float value) { setParameter (apvts, bandParamId (b, field), value); };
        // Only bands up to bands.size() are touched; any further band keeps the values it already
        // had.
        set ("used", 1.0f);
        set ("on", 1.0f);
        set ("type", (float) band.type);
        set ("freq", band.freq);
        set ("gain", band.gain);
        set ("q", band.q);
        set ("slope", (float) band.slope);
        set ("range", band.range);
        set ("thresh", band.thresh);
        set ("place", (float) band.place);
    }
}
