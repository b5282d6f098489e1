#pragma once

#include "BandControl.h"
#include "BandLanes.h"

// The lanes, the rows between pipeline positions and their traffic with the channels and the
// bands' own state: what one step of the schedule hands to the detector and filter passes and
// takes back from them. Positions run from 0; a band at position p owns lanes 2p and 2p + 1.
class BandPipeline
{
public:
    // Sub-block `start`, `length` of the channels into lanes 0 and 1 of the step's rows (a
    // single channel fills both lanes).
    void readInput (int step, const float* const* channels, int numChannels, int start, int length) noexcept;

    // The last position's results of the step, landed in the next step's rows, back into the channels.
    void writeOutput (int step, int numPositions, float* const* channels, int numChannels, int start, int length) noexcept;

    void startStep() noexcept;

    // A dynamic band's detector over `length` samples of its input sub-block, and its results back.
    void setDetector (int position, const BandState& band, const DetectorSettings& settings, int numChannels, int length) noexcept;
    void runDetectors (LaneWidth width, int step) noexcept;
    void keepDetector (int position, BandState& band, int numChannels) const noexcept;

    // A band's filter over `length` samples, and its filter memory back.
    void setFilter (int position, const BandState& band, const FilterSettings& settings, int numChannels, int length) noexcept;
    void runFilters (LaneWidth width, int step) noexcept;
    void keepFilter (int position, BandState& band, const FilterSettings& settings, int numChannels) const noexcept;

private:
    // What a pass needs to know of the positions handed to it in this step.
    struct PassExtent
    {
        int firstPosition = numLanes;
        int endPosition = 0;
        int longest = 0;
        int shortest = subBlockSize;

        void add (int position, int length) noexcept;
        LanePass lanePass (const double* input) const noexcept;
    };

    void markShortLanes (const PassExtent& extent, LaneMask& stopsShort) const noexcept;

    PipelineRows rows;
    FilterLanes filters;
    DetectorLanes detectors;
    std::array<int, numLanes / 2> lengths {};
    PassExtent filterExtent, detectorExtent;
    int mostStages = 1;
    bool anyOnePole = false;
    bool anyPlacements = false;
};
