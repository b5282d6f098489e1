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
    bool audible = false; // false: the sub-block is left untouched
};

// Start of a block, after band.target has been read: false for an idle band, whose filter
// and detector memory, envelope and dynamic gain then rest at zero.
bool startBandBlock (BandState& band) noexcept;

// Moves the smoothed parameters one sub-block towards the target, and marks them steady when
// that changed none of them.
void moveSmoothedParameters (BandState& band) noexcept;

// The same, with nothing to do once the parameters are steady.
inline void smoothBand (BandState& band) noexcept
{
    if (! band.steady)
        moveSmoothedParameters (band);
}

// A bell or shelf whose range is large enough has a detector and a gain computer.
bool isDynamic (const BandSnapshot& p) noexcept;

// The detector of the current sub-block, valid until the band's next call; call only for a
// dynamic band. Its version changes whenever the settings do. Worked out anew only until the
// parameters are steady.
const DetectorSettings& updateDetectorSettings (BandState& band) noexcept;

inline const DetectorSettings& detectorSettings (BandState& band) noexcept
{
    return band.steadyDetector ? band.memos.detector.value() : updateDetectorSettings (band);
}

// After the detector (if any) has run over the sub-block: the gain computer, the filter design
// and the next cross-fade step. Marks the band settled when a band without a detector left
// everything as it was: every further sub-block of the block would repeat the same steps to
// the same result, so it can skip them.
FilterSettings finishSubBlock (BandState& band) noexcept;

// After a block: a sample that was not a finite number leaves the band's filter or detector
// memory so, and it would stay so for as long as the band runs. Such a band starts its next
// block from rest, as after prepareToPlay.
void restartIfNotFinite (BandState& band) noexcept;
