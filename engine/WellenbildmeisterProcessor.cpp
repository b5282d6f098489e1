#include "WellenbildmeisterProcessor.h"

#include "ProductInfo.h"

#include <algorithm>

namespace
{
int truncateAndClamp (float raw, int lastIndex) noexcept
{
    return std::clamp ((int) raw, 0, lastIndex);
}

float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}
} // namespace

WellenbildmeisterProcessor::WellenbildmeisterProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    for (auto& gain : bandDynamicGainDb)
        gain.store (0.0f);

    for (int b = 0; b < numBands; ++b)
    {
        auto& p = bandParams[(size_t) b];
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
    }

    outputParam = apvts.getRawParameterValue ("output");
    analyzerParam = apvts.getRawParameterValue ("analyzer");
}

WellenbildmeisterProcessor::~WellenbildmeisterProcessor() = default;

const juce::String WellenbildmeisterProcessor::getName() const { return productInfo::name; }
void WellenbildmeisterProcessor::releaseResources() {}
double WellenbildmeisterProcessor::getTailLengthSeconds() const { return 0.0; }
bool WellenbildmeisterProcessor::acceptsMidi() const { return false; }
bool WellenbildmeisterProcessor::producesMidi() const { return false; }
bool WellenbildmeisterProcessor::hasEditor() const { return true; }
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

    return layouts.getMainInputChannelSet() == output;
}

BandSnapshot WellenbildmeisterProcessor::getBandSnapshot (int bandIndex) const
{
    const auto& p = bandParams[(size_t) bandIndex];
    BandSnapshot s;
    const auto used = load (p.used);
    const auto on = load (p.on);
    s.active = used > 0.5f && on > 0.5f;
    s.type = truncateAndClamp (load (p.type), numFilterTypes - 1);
    s.freq = load (p.freq);
    s.gain = load (p.gain);
    s.q = load (p.q);
    s.slope = truncateAndClamp (load (p.slope), numSlopes - 1);
    s.range = load (p.range);
    s.thresh = load (p.thresh);
    s.attack = load (p.attack);
    s.release = load (p.release);
    s.place = truncateAndClamp (load (p.place), numPlaces - 1);
    return s;
}

bool WellenbildmeisterProcessor::isBandUsed (int bandIndex) const
{
    return load (bandParams[(size_t) bandIndex].used) > 0.5f;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WellenbildmeisterProcessor();
}
