/*
 * Binds each band's raw parameter values from the value tree state once, in the constructor, and
 * records every parameter's default in real units beside them. The read functions load those
 * atomics from any thread. Each one puts the recorded default in place of a value that is not
 * finite, and limits index values to their range before truncating them. The other AudioProcessor
 * overrides give fixed answers: no MIDI, no editor, one unnamed program, no tail, and only a mono
 * or stereo input that matches the output.
 */
#include "WellenbildmeisterProcessor.h"

#include "ProductInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Limited before the cast, which is undefined for a float outside int's range.
int truncateAndClamp (float raw, int lastIndex) noexcept
{
    // Truncates toward zero after clamping: with lastIndex 3, 2.7 gives 2, 5.0 gives 3 and -1.0
    // gives 0.
    return (int) std::clamp (raw, 0.0f, (float) lastIndex);
}

float load (const std::atomic<float>* value) noexcept
{
    // Each parameter is loaded on its own, so one snapshot can combine values that the host wrote
    // at different moments.
    return value->load (std::memory_order_relaxed);
}

// A host can set a parameter to a value that is not a finite number; the band then runs with
// the parameter's default instead, so that the value never reaches the smoothing, the
// detector or the filter memory, where it would stay after a valid value comes back.
float loadFinite (const std::atomic<float>* value, float fallback) noexcept
{
    const auto raw = load (value);
    return std::isfinite (raw) ? raw : fallback;
}

float defaultOf (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    // getDefaultValue is normalised to 0..1; convertFrom0to1 turns it into the parameter's real
    // units, the same units the raw value pointers hold. The id must name a parameter in the
    // layout, because the pointer is used without a check.
    const auto* parameter = apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}
} // namespace

WellenbildmeisterProcessor::WellenbildmeisterProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, stateType, createParameterLayout())
{
    // Every band's dynamic gain reads as 0 dB until the audio thread stores a value.
    for (auto& gain : bandDynamicGainDb)
        gain.store (0.0f);

    for (int b = 0; b < numBands; ++b)
    {
        auto& p = bandParams[(size_t) b];
        // The pointers point into the parameters owned by apvts and stay valid as long as the
        // processor exists. Each field name must match a parameter created by
        // createParameterLayout.
        const auto raw = [this, b] (const char* field) { return apvts.getRawParameterValue (bandParamId (b, field)); };
        p.used = raw ("used");
        p.on = raw ("on");
        p.type = raw ("type");
        p.freq = raw ("freq");
        p.gain = raw ("gain");
        p.q = raw ("q");
        p.slope = raw ("slope");
        p.range = raw ("range");
        p.thresh = raw ("thresh");
        p.attack = raw ("attack");
        p.release = raw ("release");
        p.place = raw ("place");
        bandDynamicGainDb[(size_t) b].store (0.0f);

        auto& d = bandDefaults[(size_t) b];
        const auto fallback = [this, b] (const char* field) { return defaultOf (apvts, bandParamId (b, field)); };
        // Type, slope and place defaults are truncated to int here; getBandSnapshot casts them
        // back to float as the fallback for the same fields.
        d.type = (int) fallback ("type");
        d.freq = fallback ("freq");
        d.gain = fallback ("gain");
        d.q = fallback ("q");
        d.slope = (int) fallback ("slope");
        d.range = fallback ("range");
        d.thresh = fallback ("thresh");
        d.attack = fallback ("attack");
        d.release = fallback ("release");
        d.place = (int) fallback ("place");
    }

    outputParam = apvts.getRawParameterValue ("output");
    analyzerParam = apvts.getRawParameterValue ("analyzer");
    scaleParam = apvts.getRawParameterValue ("scale");
    // The output default is kept in dB, matching the raw "output" value that readOutputGainDb
    // returns.
    outputDefaultDb = defaultOf (apvts, "output");
    analyserDefaultMode = defaultOf (apvts, "analyzer");
    scaleDefault = defaultOf (apvts, "scale");
}

WellenbildmeisterProcessor::~WellenbildmeisterProcessor() = default;

const juce::String WellenbildmeisterProcessor::getName() const { return productInfo::name; }
void WellenbildmeisterProcessor::releaseResources() {}
double WellenbildmeisterProcessor::getTailLengthSeconds() const { return 0.0; }
bool WellenbildmeisterProcessor::acceptsMidi() const { return false; }
bool WellenbildmeisterProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* WellenbildmeisterProcessor::createEditor() { return nullptr; }
bool WellenbildmeisterProcessor::hasEditor() const { return false; }
int WellenbildmeisterProcessor::getNumPrograms() { return 1; }
int WellenbildmeisterProcessor::getCurrentProgram() { return 0; }
void WellenbildmeisterProcessor::setCurrentProgram (int) {}
const juce::String WellenbildmeisterProcessor::getProgramName (int) { return {}; }
void WellenbildmeisterProcessor::changeProgramName (int, const juce::String&) {}

bool WellenbildmeisterProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Only mono to mono and stereo to stereo pass; for example, mono in with stereo out is
    // refused.
    return layouts.getMainInputChannelSet() == output;
}

BandSnapshot WellenbildmeisterProcessor::getBandSnapshot (int bandIndex) const
{
    const auto& p = bandParams[(size_t) bandIndex];
    const auto& d = bandDefaults[(size_t) bandIndex];
    BandSnapshot s;
    const auto used = load (p.used);
    const auto on = load (p.on);
    // The band counts as active only when both switches read above 0.5: used 1 with on 0 is
    // inactive.
    s.active = used > 0.5f && on > 0.5f;
    // The index range is 0..numFilterTypes-1; slope and place below are limited in the same way.
    s.type = truncateAndClamp (loadFinite (p.type, (float) d.type), numFilterTypes - 1);
    s.freq = loadFinite (p.freq, d.freq);
    s.gain = loadFinite (p.gain, d.gain);
    s.q = loadFinite (p.q, d.q);
    s.slope = truncateAndClamp (loadFinite (p.slope, (float) d.slope), numSlopes - 1);
    s.range = loadFinite (p.range, d.range);
    s.thresh = loadFinite (p.thresh, d.thresh);
    s.attack = loadFinite (p.attack, d.attack);
    s.release = loadFinite (p.release, d.release);
    s.place = truncateAndClamp (loadFinite (p.place, (float) d.place), numPlaces - 1);
    return s;
}

float WellenbildmeisterProcessor::readOutputGainDb() const noexcept
{
    return loadFinite (outputParam, outputDefaultDb);
}

int WellenbildmeisterProcessor::readAnalyserMode() const noexcept
{
    // Only cast, with no range limit: a raw 1.9 reads as mode 1.
    return (int) loadFinite (analyzerParam, analyserDefaultMode);
}

int WellenbildmeisterProcessor::readDisplayScale() const noexcept
{
    // Limited to 0..DisplayScale::thirty before truncation: 3.6 reads as 3 and -0.2 reads as 0.
    return truncateAndClamp (loadFinite (scaleParam, scaleDefault), (int) DisplayScale::thirty);
}

bool WellenbildmeisterProcessor::isBandUsed (int bandIndex) const
{
    // Checks only "used" and ignores "on", unlike the active flag in getBandSnapshot.
    return load (bandParams[(size_t) bandIndex].used) > 0.5f;
}
