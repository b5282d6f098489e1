#pragma once

#include "AnalyserFifo.h"
#include "BandPipeline.h"
#include "BandSnapshot.h"
#include "BandState.h"
#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The eight-band dynamic equaliser: parameters, block processing, analyser feeds and state.
class WellenbildmeisterProcessor : public juce::AudioProcessor
{
public:
    WellenbildmeisterProcessor();
    ~WellenbildmeisterProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override; // none: the plug-in's processor adds the editor
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Any thread; the caller keeps bandIndex within 0..7.
    BandSnapshot getBandSnapshot (int bandIndex) const;
    bool isBandUsed (int bandIndex) const;
    // Any thread: the "analyzer" mode (AnalyserMode) and the "scale" index (DisplayScale 0..3),
    // with the parameter's default in place of a value that is not finite.
    int readAnalyserMode() const noexcept;
    int readDisplayScale() const noexcept;

    // The instruction set of the detector and filter passes; the widest the processor runs by
    // default. False, and nothing changes, when this processor cannot run it.
    bool setLaneWidth (LaneWidth width) noexcept;

    static constexpr const char* stateType = "WELLENBILDMEISTER";

    // prepareToPlay takes rates from 1 Hz to 1 GHz; at any other (0, negative, NaN, infinite)
    // the processor runs as at 44100 Hz.
    static constexpr double lowestSampleRate = 1.0;
    static constexpr double highestSampleRate = 1.0e9;
    static constexpr double fallbackSampleRate = 44100.0;
    static double usableSampleRate (double sampleRate) noexcept;

    juce::AudioProcessorValueTreeState apvts;                   // every parameter; editor and state go through it
    AnalyserFifo preAnalyserFifo;                               // audio thread -> display: input mix
    AnalyserFifo postAnalyserFifo;                              // audio thread -> display: output mix
    std::array<std::atomic<float>, numBands> bandDynamicGainDb; // audio thread -> display, per block
    std::atomic<float> outputPeak { 0.0f };                     // audio thread -> output meter, per block
    std::array<BandParameterPointers, numBands> bandParams {};  // set once in the constructor

private:
    void processBands (float* const* channels, int numChannels, int numSamples) noexcept;
    float readOutputGain() const noexcept;
    float readOutputGainDb() const noexcept;

    std::array<BandState, numBands> bands {};           // audio thread only
    BandPipeline pipeline;                              // audio thread only
    std::array<BandState*, numBands> lastPositions {};  // audio thread only: the last block's bands by position
    int lastNumChannels = 0;                            // audio thread only: ... and its number of channels
    LaneWidth laneWidth = widestLanes();                // set before processing starts
    std::array<BandSnapshot, numBands> bandDefaults {}; // parameter defaults, stand in for values that are not finite
    float outputDefaultDb = 0.0f;
    float analyserDefaultMode = 0.0f;
    float scaleDefault = 0.0f;
    std::atomic<float>* outputParam = nullptr;                                // raw "output", dB
    std::atomic<float>* analyzerParam = nullptr;                              // raw "analyzer", AnalyserMode
    std::atomic<float>* scaleParam = nullptr;                                 // raw "scale", DisplayScale; the editor's only
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain; // audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WellenbildmeisterProcessor)
};
