#pragma once

#include "BandState.h"

// What a band decides once per sub-block, around the samples that its detector and filter
// run: parameter smoothing, the detector's coefficients, the gain computer, the filter design
// and the cross-fade. Scalar code; the samples themselves run in BandLanes.

struct FilterSettings
{
    const FilterCascade* cascade = nullptr; // valid until the band's next design
    unsigned int design = 0;                // changes with every new design of the band
    float oldMix = 0.0f;
    float newMix = 0.0f;
    bool audible = false;                   // false: the sub-block is left untouched
};

// Start of a block, after band.target has been read: false for an idle band, whose filter
// and detector memory, envelope and dynamic gain then rest at zero.
bool startBandBlock (BandState& band) noexcept;

// Moves the smoothed parameters one sub-block towards the target.
void smoothBand (BandState& band) noexcept;

// A bell or shelf whose range is large enough has a detector and a gain computer.
bool isDynamic (const BandSnapshot& p) noexcept;

// The detector of the current sub-block, valid until the band's next call; call only for a
// dynamic band. Its version changes whenever the settings do.
const DetectorSettings& detectorSettings (BandState& band) noexcept;

// What a sub-block's control steps move: when a band without a detector leaves all of it as
// it was, every further sub-block with the same target repeats the same steps to the same
// result, and the band can skip them until its target changes.
struct ControlState
{
    BandSnapshot smoothed;
    float dynamicGainDb = 0.0f;
    float mix = 0.0f;
};

ControlState controlState (const BandState& band) noexcept;
bool sameControlState (const ControlState& a, const ControlState& b) noexcept;

// After the detector (if any) has run over the sub-block: the gain computer, the filter design
// and the next cross-fade step.
FilterSettings finishSubBlock (BandState& band) noexcept;
