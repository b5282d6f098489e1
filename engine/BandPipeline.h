#pragma once

#include "BandControl.h"
#include "BandLanes.h"

// Where a band stands in the current step: its pipeline position, the length of its sub-block,
// and whether that is the block's first or last sub-block.
struct PipelineSlot
{
    int position = 0;
    int length = 0;
    bool first = false;
    bool last = false;
};

// The lanes, the rows between pipeline positions and their traffic with the channels and the
// bands' own state: what one step of the schedule hands to the detector and filter passes and
// takes back from them. Positions run from 0; a band at position p owns lanes 2p and 2p + 1.
// Over a block the lanes hold the bands' detector and filter memory: it is taken from the
// band on its first sub-block and handed back after its last.
class BandPipeline
{
public:
    // Sub-block `start`, `length` of the channels into lanes 0 and 1 of the step's rows (a
    // single channel fills both lanes).
    void readInput (int step, const float* const* channels, int numChannels, int start, int length) noexcept;

    // The last position's results of the step, landed in the next step's rows, back into the channels.
    void writeOutput (int step, int numPositions, float* const* channels, int numChannels, int start, int length) noexcept;

    void startStep() noexcept;

    // A dynamic band's detector over its input sub-block, and its envelope back.
    void setDetector (const PipelineSlot& slot, const BandState& band, const DetectorSettings& settings, unsigned int version,
                      int numChannels) noexcept;
    void runDetectors (LaneWidth width, int step) noexcept;
    void keepDetector (const PipelineSlot& slot, BandState& band) const noexcept;

    // A band's filter over its sub-block, and its filter memory back after the last one.
    void setFilter (const PipelineSlot& slot, const BandState& band, const FilterSettings& settings, int numChannels) noexcept;
    void runFilters (LaneWidth width, int step) noexcept;
    void keepFilter (const PipelineSlot& slot, BandState& band) const noexcept;

    // A band whose settings did not change since its last sub-block at this position: its
    // lanes hold all it needs but, on its first sub-block, its filter memory.
    void repeatFilter (const PipelineSlot& slot, const BandState& band) noexcept
    {
        if (slot.first)
            loadFilterMemory (slot.position, band);

        lengths[(size_t) slot.position] = slot.length;
        filterExtent.add (slot.position, slot.length);
    }

    // Steps `step` to step + numSteps - 1 (at most PipelineRows::mostStepsPerPass) in one filter
    // pass, when every position's band repeats its filter on full sub-blocks, none its block's
    // first or last. The steps' input is read in before and their output written out after.
    void runRepeatedSteps (LaneWidth width, int step, int numSteps, int numPositions) noexcept;

private:
    // What a pass needs to know of the positions handed to it in this step.
    struct PassExtent
    {
        int firstPosition = numLanes;
        int endPosition = 0;
        int longest = 0;
        int shortest = subBlockSize;

        void add (int position, int length) noexcept
        {
            firstPosition = position < firstPosition ? position : firstPosition;
            endPosition = position + 1 > endPosition ? position + 1 : endPosition;
            longest = length > longest ? length : longest;
            shortest = length < shortest ? length : shortest;
        }
    };

    // What the detector and the filter pass share: the lanes over the extent's positions, the
    // step's rows as input, and the lanes whose sub-block is shorter marked in stopsShort.
    LanePass startPass (const PassExtent& extent, LaneMask& stopsShort, int step) noexcept;

    // A filter pass over the positions [firstPosition, endPosition) with what their lanes hold.
    FilterPass filterPass (int firstPosition, int endPosition) noexcept;

    // The band's filter memory into a position's lanes, on its first sub-block.
    void loadFilterMemory (int position, const BandState& band) noexcept;

    // Writes into a position's lanes what changed: coefficients, placement masks and cross-fade
    // weights as asked.
    void loadFilter (const PipelineSlot& slot, const BandState& band, const FilterSettings& settings, int numChannels,
                     bool design, bool layout, bool mix) noexcept;
    // Writes a position's detector coefficients and input flags.
    void loadDetector (const PipelineSlot& slot, const BandState& band, const DetectorSettings& settings, int numChannels) noexcept;

    // What each position's lanes hold already, so that a step writes only what changed.
    struct Loaded
    {
        const BandState* band = nullptr;
        unsigned int design = 0;
        int layout = -1;
        float oldMix = -1.0f, newMix = -1.0f;
        int length = 0;
        const BandState* detectorBand = nullptr; // a position's detector and filter may belong to different bands
        unsigned int detector = 0;
        int detectorLayout = -1;
        bool detectorPlacements = false; // the detector listens to the right channel, to mid or to side
        bool detectorPair = false;       // ... to the louder of both channels
    };

    PipelineRows rows;
    FilterLanes filters;
    DetectorLanes detectors;
    std::array<int, numLanes / 2> lengths {};
    std::array<Loaded, numLanes / 2> loaded {};

    // What the positions' loaded filters ask of a pass, as sets of positions (bit p: position p),
    // so that a pass over any range of positions finds it in a few operations.
    struct PassNeeds
    {
        std::array<std::uint32_t, FilterCascade::maxStages + 1> byStages {}; // cascades of 0, 1, ... stages
        std::uint32_t onePole = 0;
        std::uint32_t placements = 0; // "Mid" or "Side", or one channel
        std::uint32_t fullyOn = 0;    // "Stereo" on two channels, faded fully in over the whole sub-block
    };
    PassNeeds needs;
    PassExtent filterExtent, detectorExtent;
    bool anyDetectorPlacements = false;
    bool anyDetectorPairs = false;   // some detector takes the louder of its two lanes
    bool anyDetectorSingles = false; // ... some listens to one input only
};

// Inline: called for every dynamic band in every step, and mostly only notes the band's sub-block.
inline void BandPipeline::setDetector (const PipelineSlot& slot, const BandState& band, const DetectorSettings& settings,
                                       unsigned int version, int numChannels) noexcept
{
    const auto position = (size_t) slot.position;
    auto& held = loaded[position];

    if (slot.first)
    {
        for (size_t input = 0; input < 2; ++input)
        {
            detectors.s1[2 * position + input] = band.detectorState[input].s1;
            detectors.s2[2 * position + input] = band.detectorState[input].s2;
            detectors.envelope[2 * position + input] = band.envelope;
        }
    }

    const auto layout = band.smoothed.place * 2 + (numChannels > 1 ? 1 : 0);
    if (held.detectorBand != &band || held.detector != version || held.detectorLayout != layout)
    {
        loadDetector (slot, band, settings, numChannels);
        held.detectorBand = &band;
        held.detector = version;
        held.detectorLayout = layout;
    }

    anyDetectorPlacements |= held.detectorPlacements;
    anyDetectorPairs |= held.detectorPair;
    anyDetectorSingles |= ! held.detectorPair;
    lengths[position] = slot.length;
    detectorExtent.add (slot.position, slot.length);
}

inline void BandPipeline::keepDetector (const PipelineSlot& slot, BandState& band) const noexcept
{
    const auto lane = (size_t) (2 * slot.position);
    band.envelope = detectors.envelope[lane];

    if (slot.last)
        for (size_t input = 0; input < 2; ++input)
            band.detectorState[input] = { detectors.s1[lane + input], detectors.s2[lane + input] };
}
