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
    double envelope = 0.0;      // linear peak envelope of the detector output
    float dynamicGainDb = 0.0f;
    float mix = 0.0f;           // on/off cross-fade amount, 0..1
    bool initialised = false;   // smoothed has been set from target since the last prepare
    bool settled = false;       // the last sub-block changed nothing of the above; cleared per block

    // Per-sub-block results kept for the next sub-block.
    struct Memos
    {
        Memo<float, float, float> freqSmoothing;     // (smoothed, target) -> next smoothed
        Memo<float, float, float> qSmoothing;
        Memo<double, double, double> warp;           // (frequency, rate) -> tan (pi f / fs)
        Memo<FilterCascade, int, int, float, float, double> cascade; // (type, slope, q, gain, g)
        Memo<DetectorSettings, int, float, double, double, double, double> detector; // (type, q, fd, fs, attack, release)
    };
    Memos memos;
};
