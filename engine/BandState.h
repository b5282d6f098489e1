#pragma once

#include "BandFilter.h"
#include "BandSnapshot.h"
#include "Memo.h"

#include <array>

// The side-chain detector's coefficients for one sub-block.
struct DetectorSettings
{
    SvfStage stage;
    double attack = 0.0;  // envelope coefficient while the level rises
    double release = 0.0; // ... while it falls
};

// The audio thread's state of one band; only prepareToPlay and processBlock touch it.
struct BandState
{
    static constexpr int numChannelSlots = 2;

    double sampleRate = 44100.0;
    BandSnapshot target;   // parameters as read at the start of the current block
    BandSnapshot smoothed; // parameters the filter runs with; active = audible in the last sub-block
    std::array<std::array<SvfState, FilterCascade::maxStages>, numChannelSlots> filterState {};
    std::array<SvfState, 2> detectorState {};
    double envelope = 0.0; // linear peak envelope of the detector output
    float dynamicGainDb = 0.0f;
    float mix = 0.0f;         // on/off cross-fade amount, 0..1
    bool initialised = false; // smoothed has been set from target since the last prepare

    // The target stays as read for the whole block, and so does what depends on it alone; once
    // a smoothing step leaves the smoothed parameters as they were, every later step of the
    // block does too, and what follows from them is worked out only once. Set anew per block;
    // settled carries over to a block with the same target (processBands).
    bool dynamic = false;        // isDynamic (target): smoothing takes over type and range as they are
    bool steady = false;         // the last smoothing step changed no smoothed parameter
    bool steadyDetector = false; // memos.detector holds the detector of the steady parameters
    bool steadyDesign = false;   // memos.warp and cascade hold the design of the steady parameters, for some gain
    bool settled = false;        // the last sub-block changed nothing of the above (never while dynamic)

    // Per-sub-block results kept for the next sub-block.
    struct Memos
    {
        Memo<float, float, float> freqSmoothing; // (smoothed, target) -> next smoothed
        Memo<float, float, float> qSmoothing;
        Memo<double, double, double> warp;                                           // (frequency, rate) -> tan (pi f / fs)
        Memo<FilterCascade, int, int, float, float, double> cascade;                 // (type, slope, q, gain, g)
        static constexpr size_t cascadeGain = 3;                                     // where the gain stands among the cascade's inputs
        Memo<DetectorSettings, int, float, double, double, double, double> detector; // (type, q, fd, fs, attack, release)
    };
    Memos memos;
};
