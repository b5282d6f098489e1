#pragma once

#include "BandFilter.h"

#include <array>
#include <cstdint>

// The bands' detectors and filters side by side in SIMD lanes. A band at pipeline position p
// owns lanes 2p (channel slot 0: left, mid, side or the only channel) and 2p + 1 (slot 1:
// right). Every per-lane value lives in one 64-byte aligned array of 16 entries, so that a
// register of 2, 4 or 8 lanes loads it directly.

constexpr int subBlockSize = 16;
constexpr int numLanes = 16;

template <typename Value>
using LaneArray = std::array<Value, numLanes>;

// A lane mask: all bits set where true.
using LaneMask = LaneArray<std::int64_t>;

struct alignas (64) FilterLanes
{
    struct Stage
    {
        alignas (64) LaneArray<double> a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {};
        alignas (64) LaneArray<double> s1 {}, s2 {}; // filter memory while a pass runs
        alignas (64) LaneMask used {};               // the lane's cascade has this stage
    };

    std::array<Stage, FilterCascade::maxStages> stages;
    alignas (64) LaneArray<double> onePoleGain {};
    alignas (64) LaneMask onePole {};                                    // stage 0 is a one-pole section
    alignas (64) LaneMask highPass {};                                   // ... that outputs its high-pass
    alignas (64) LaneMask written {};                                    // the blended result replaces the lane's input
    alignas (64) LaneMask stateKept {};                                  // the lane's filter memory stays as it is
    alignas (64) LaneMask midPair {};                                    // "Mid" on two channels: slot 0 filters (L + R) / 2
    alignas (64) LaneMask sidePair {};                                   // "Side" on two channels: slot 0 filters (L - R) / 2
    alignas (64) LaneMask monoPair {};                                   // one channel: slot 1 mirrors slot 0
    alignas (64) LaneMask stopsShort {};                                 // the lane's sub-block is the pass's shorter one
    alignas (64) std::array<LaneArray<double>, subBlockSize> weights {}; // cross-fade, per sample
};

struct alignas (64) DetectorLanes
{
    alignas (64) LaneArray<double> a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {};
    alignas (64) LaneArray<double> s1 {}, s2 {};
    alignas (64) LaneArray<double> attack {}, release {}, envelope {};
    alignas (64) LaneMask twoInputs {}; // "Stereo" on two channels: both lanes listen
    alignas (64) LaneMask stateKept {}; // the lane's detector memory stays as it is
    alignas (64) LaneMask fromRight {}; // slot 0 listens to the right channel
    alignas (64) LaneMask midInput {};  // slot 0 listens to (L + R) * 0.5f
    alignas (64) LaneMask sideInput {}; // slot 0 listens to (L - R) * 0.5f
    alignas (64) LaneMask stopsShort {};
};

// The pipeline's samples between bands: row i of a step holds sample i of every position's
// sub-block, as doubles (exactly the float values stored between bands). Lanes 0 and 1 take
// the block's input; a filter pass writes its results two lanes on into the next step's rows,
// where the next position reads them, and the last position's results land in the lanes after
// it. The steps' rows form a ring, so that a pass can run several steps back to back: their
// input lanes are filled before it and the last position's results read after it, and as a
// pass writes only lanes from 2 on, one step of rows beyond its own is all it needs.
constexpr int rowStride = 24;

struct alignas (64) PipelineRows
{
    static constexpr int ringSteps = 4;
    static constexpr int mostStepsPerPass = ringSteps - 1;

    std::array<std::array<double, (size_t) (subBlockSize* rowStride)>, ringSteps> rows {};

    double* step (int index) noexcept { return rows[(size_t) (index & (ringSteps - 1))].data(); }
};

// One pass over the lanes of the positions in flight: lanes [firstLane, endLane) run `length`
// rows; lanes marked stopsShort keep the state they had after `shortLength` rows.
struct LanePass
{
    const double* input = nullptr;
    int firstLane = 0;
    int endLane = 0;
    int length = 0;
    int shortLength = 0;
};

// A filter pass reads each step's rows and writes its results into the next step's, two lanes
// on. It runs numSteps steps from `step` back to back (LanePass::input: the first step's rows);
// several only where every lane runs full sub-blocks with settings that do not change.
struct FilterPass : LanePass
{
    FilterLanes* lanes = nullptr;
    PipelineRows* rows = nullptr;
    int step = 0;
    int numSteps = 1;
    int numStages = 1;       // the most stages of any lane
    bool onePole = false;    // some lane starts with a one-pole section
    bool placements = false; // some lane is "Mid" or "Side", or the buffer has one channel
    bool fullyOn = false;    // every lane has numStages stages, is written and faded fully in
};

// Where the lanes of a detector pass take their level from.
enum class DetectorLevels
{
    ownInput,     // every lane from its own input
    louderOfPair, // every lane from the louder of its band's two lanes ("Stereo" on two channels)
    mixed         // some of each, by the lanes' twoInputs
};

struct DetectorPass : LanePass
{
    DetectorLanes* lanes = nullptr;
    bool placements = false; // some lane listens to the right channel, to mid or to side
    DetectorLevels levels = DetectorLevels::mixed;
};

// The instruction sets the passes are compiled for: lanes per register.
enum class LaneWidth
{
    sse2 = 2,
    avx2 = 4,
    avx512 = 8
};

bool canRun (LaneWidth width) noexcept;
LaneWidth widestLanes() noexcept;

void runFilterPass (LaneWidth width, const FilterPass& pass) noexcept;
void runDetectorPass (LaneWidth width, const DetectorPass& pass) noexcept;

// Per instruction set, in their own files.
void runFilterPassSse2 (const FilterPass& pass) noexcept;
void runFilterPassAvx2 (const FilterPass& pass) noexcept;
void runFilterPassAvx512 (const FilterPass& pass) noexcept;
void runDetectorPassSse2 (const DetectorPass& pass) noexcept;
void runDetectorPassAvx2 (const DetectorPass& pass) noexcept;
void runDetectorPassAvx512 (const DetectorPass& pass) noexcept;
