/*
 * Carries a block's samples through the SIMD lanes of the band positions. readInput widens the
 * channels into lanes 0 and 1 of a step's rows. loadDetector and setFilter fill each position's
 * two lanes with coefficients, flags and cross-fade weights, and runDetectors and runFilters turn
 * the positions in flight into one pass. writeOutput narrows the last position's results back to
 * float. setFilter compares each position's loaded record with what it is given, reloading only
 * the design, layout or mix that changed, and keeps per-position bit sets from which filterPass
 * derives a pass's stage count and flags.
 */
#include "BandPipeline.h"

#include "Parameters.h"

#include <emmintrin.h>

#include <algorithm>

namespace
{
// All bits set, the true value of a LaneMask.
constexpr std::int64_t yes = -1;

std::int64_t flag (bool value) noexcept
{
    return value ? yes : 0;
}

// Which channel slots a band's filter runs on, by placement and channel count.
bool filtersSlotZero (int place, int numChannels) noexcept
{
    // Slot 0 filters for Stereo, Left and Mid, and for Side only with two channels; with one
    // channel, Right and Side filter nothing.
    return place == (int) BandPlace::stereo || place == (int) BandPlace::left || place == (int) BandPlace::mid
           || (numChannels > 1 && place == (int) BandPlace::side);
}

bool filtersSlotOne (int place, int numChannels) noexcept
{
    // Slot 1 filters only with two channels, for Stereo or Right.
    return numChannels > 1 && (place == (int) BandPlace::stereo || place == (int) BandPlace::right);
}

// Which channels a band's result replaces: Mid and Side write both from the one filtered slot.
bool writesChannel (int channel, int place, int numChannels) noexcept
{
    // With one channel only channel 0 can be written. With two, each channel is written except the
    // one the other side's placement leaves alone, so Mid, Side and Stereo write both.
    if (numChannels == 1)
        return channel == 0 && filtersSlotZero (place, numChannels);

    return place != (channel == 0 ? (int) BandPlace::right : (int) BandPlace::left);
}

// The rows of cross-fade weights a sub-block of `length` samples needs: a weight that does not
// change is the same for a sub-block of any length and fills every row.
int weightRows (const FilterSettings& settings, int length) noexcept
{
    // For example, oldMix 0.5 and newMix 1.0 over a 5-sample sub-block need 5 rows, while equal
    // mixes always fill all 16.
    return settings.oldMix == settings.newMix ? subBlockSize : length;
}
} // namespace

// Four samples of each channel at a time: the two channels' samples interleaved in pairs, each
// pair widened in one instruction and stored into its row.
void BandPipeline::readInput (int step, const float* const* channels, int numChannels, int start, int length) noexcept
{
    auto* row = rows.step (step);
    const auto* left = channels[0] + start;
    // With one channel both lanes read the same samples.
    const auto* right = (numChannels > 1 ? channels[1] : channels[0]) + start;
    int i = 0;

    for (; i + 4 <= length; i += 4, row += 4 * rowStride)
    {
        const auto l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        const auto first = _mm_unpacklo_ps (l, r), second = _mm_unpackhi_ps (l, r); // l0 r0 l1 r1, l2 r2 l3 r3
        // Each conversion widens the two low floats, so movehl first brings the upper pair down.
        _mm_storeu_pd (row, _mm_cvtps_pd (first));
        _mm_storeu_pd (row + rowStride, _mm_cvtps_pd (_mm_movehl_ps (first, first)));
        _mm_storeu_pd (row + 2 * rowStride, _mm_cvtps_pd (second));
        _mm_storeu_pd (row + 3 * rowStride, _mm_cvtps_pd (_mm_movehl_ps (second, second)));
    }

    // The samples left over when length is not a multiple of 4.
    for (; i < length; ++i, row += rowStride)
    {
        row[0] = (double) left[i];
        row[1] = (double) right[i];
    }
}

void BandPipeline::writeOutput (int step, int numPositions, float* const* channels, int numChannels, int start, int length) noexcept
{
    // A pass writes results two lanes on into the next step's rows, so the last position's output
    // sits at lane 2 * numPositions there.
    const auto* row = rows.step (step + 1) + 2 * numPositions;
    auto* left = channels[0] + start;
    auto* right = numChannels > 1 ? channels[1] + start : nullptr;
    int i = 0;

    for (; i + 4 <= length; i += 4, row += 4 * rowStride)
    {
        const auto first = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (row)), _mm_cvtpd_ps (_mm_loadu_pd (row + rowStride)));
        const auto second = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (row + 2 * rowStride)), _mm_cvtpd_ps (_mm_loadu_pd (row + 3 * rowStride)));
        // After the pairs are narrowed and joined, the even elements hold the left samples and the
        // odd ones the right; with one channel the second lane is dropped.
        _mm_storeu_ps (left + i, _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)));
        if (right != nullptr)
            _mm_storeu_ps (right + i, _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    for (; i < length; ++i, row += rowStride)
    {
        left[i] = (float) row[0];
        if (right != nullptr)
            right[i] = (float) row[1];
    }
}

void BandPipeline::startStep() noexcept
{
    filterExtent = {};
    detectorExtent = {};
    anyDetectorPlacements = false;
    anyDetectorPairs = false;
    anyDetectorSingles = false;
}

LanePass BandPipeline::startPass (const PassExtent& extent, LaneMask& stopsShort, int step) noexcept
{
    // The masks are written only when the lengths differ; otherwise shortLength equals length. For
    // example, lengths 16, 16 and 7 mark both lanes of position 2.
    if (extent.shortest < extent.longest)
    {
        for (int p = extent.firstPosition; p < extent.endPosition; ++p)
        {
            const auto stops = flag (lengths[(size_t) p] < extent.longest);
            stopsShort[(size_t) (2 * p)] = stops;
            stopsShort[(size_t) (2 * p + 1)] = stops;
        }
    }

    LanePass pass;
    pass.input = rows.step (step);
    pass.firstLane = 2 * extent.firstPosition;
    pass.endLane = 2 * extent.endPosition;
    pass.length = extent.longest;
    pass.shortLength = extent.shortest;
    return pass;
}

void BandPipeline::loadDetector (const PipelineSlot& slot, const BandState& band, const DetectorSettings& settings, int numChannels) noexcept
{
    const auto place = band.smoothed.place;
    // Only Stereo on two channels uses both lanes as inputs; otherwise slot 1 keeps its detector
    // memory as it is.
    const auto twoInputs = place == (int) BandPlace::stereo && numChannels > 1;
    auto& d = detectors;

    for (size_t input = 0; input < 2; ++input)
    {
        const auto l = (size_t) (2 * slot.position) + input;
        d.a1[l] = settings.stage.a1;
        d.a2[l] = settings.stage.a2;
        d.a3[l] = settings.stage.a3;
        d.m0[l] = settings.stage.m0;
        d.m1[l] = settings.stage.m1;
        d.m2[l] = settings.stage.m2;
        d.attack[l] = settings.attack;
        d.release[l] = settings.release;
        d.twoInputs[l] = flag (twoInputs);
        d.stateKept[l] = flag (input == 1 && ! twoInputs);
        d.fromRight[l] = flag (place == (int) BandPlace::right);
        d.midInput[l] = flag (place == (int) BandPlace::mid);
        d.sideInput[l] = flag (place == (int) BandPlace::side);
    }

    auto& held = loaded[(size_t) slot.position];
    // Only placements other than Stereo and Left make slot 0 listen to something other than the
    // left channel.
    held.detectorPlacements = place != (int) BandPlace::stereo && place != (int) BandPlace::left;
    held.detectorPair = twoInputs;
}

void BandPipeline::runDetectors (LaneWidth width, int step) noexcept
{
    if (detectorExtent.endPosition == 0)
        return;

    DetectorPass pass;
    static_cast<LanePass&> (pass) = startPass (detectorExtent, detectors.stopsShort, step);
    pass.lanes = &detectors;
    pass.placements = anyDetectorPlacements;
    // Pairs alone give louderOfPair, singles alone give ownInput, and a mix of both gives mixed.
    pass.levels = ! anyDetectorSingles ? DetectorLevels::louderOfPair : ! anyDetectorPairs ? DetectorLevels::ownInput
                                                                                           : DetectorLevels::mixed;
    runDetectorPass (width, pass);
}

void BandPipeline::setFilter (const PipelineSlot& slotInPipeline, const BandState& band, const FilterSettings& settings, int numChannels) noexcept
{
    const auto position = slotInPipeline.position;
    const auto length = slotInPipeline.length;
    auto& held = loaded[(size_t) position];
    // A different band at this position counts as a change of design, layout and mix.
    const auto sameBand = held.band == &band;
    const auto sameDesign = sameBand && held.design == settings.design;
    const auto place = band.smoothed.place;
    // Packs the placement, the channel count and audible into one number: placement 2 on two
    // channels, audible, gives (2 * 2 + 1) * 2 + 1 = 11.
    const auto layout = (place * 2 + (numChannels > 1 ? 1 : 0)) * 2 + (settings.audible ? 1 : 0); // placement, channels, audible
    const auto sameLayout = sameBand && held.layout == layout;
    const auto rowsOfWeights = weightRows (settings, length);
    // The row count is compared too, because a changed length can change how many rows of weights
    // are loaded.
    const auto sameMix = sameBand && held.oldMix == settings.oldMix && held.newMix == settings.newMix && held.length == rowsOfWeights;

    // Called on every call, including those that return without reloading.
    repeatFilter (slotInPipeline, band);

    if (sameDesign && sameLayout && sameMix)
        return;

    loadFilter (slotInPipeline, band, settings, numChannels, ! sameDesign, ! sameLayout, ! sameMix);

    held.band = &band;
    held.design = settings.design;
    held.layout = layout;
    held.oldMix = settings.oldMix;
    held.newMix = settings.newMix;
    held.length = rowsOfWeights;

    const auto& cascade = *settings.cascade;
    // With 16 lanes, positions run from 0 to 7, so one bit each fits in the 32-bit sets.
    const auto bit = 1u << position;
    const auto mark = [bit] (std::uint32_t& set, bool value) { set = value ? set | bit : set & ~bit; };
    // The position's bit is left in exactly one of byStages[0 .. 4]: the one for its stage count.
    for (int s = 0; s <= FilterCascade::maxStages; ++s)
        mark (needs.byStages[(size_t) s], s == cascade.numStages);
    mark (needs.onePole, cascade.stages[0].onePole);
    mark (needs.placements, numChannels == 1 || place == (int) BandPlace::mid || place == (int) BandPlace::side);
    // fullyOn holds only for Stereo on two channels with both mixes at 1.
    mark (needs.fullyOn, numChannels > 1 && place == (int) BandPlace::stereo && settings.oldMix == 1.0f && settings.newMix == 1.0f);
}

void BandPipeline::loadFilter (const PipelineSlot& slotInPipeline, const BandState& band, const FilterSettings& settings,
                               int numChannels, bool design, bool layout, bool mix) noexcept
{
    const auto position = slotInPipeline.position;
    const auto length = slotInPipeline.length;
    const auto& cascade = *settings.cascade;
    const auto place = band.smoothed.place;
    const auto stereo = numChannels > 1;
    // An empty cascade counts as two-pole, whatever its first stage holds.
    const auto onePole = cascade.numStages > 0 && cascade.stages[0].onePole;
    auto& f = filters;

    for (size_t slot = 0; slot < 2; ++slot)
    {
        const auto l = (size_t) (2 * position) + slot;

        if (design)
        {
            // A stage out of use leaves its lane as it is, whatever its coefficients.
            for (int s = 0; s < FilterCascade::maxStages; ++s)
            {
                auto& lanes = f.stages[(size_t) s];
                // Stages past the count are marked unused and keep their old coefficients.
                lanes.used[l] = flag (s < cascade.numStages);
                if (s >= cascade.numStages)
                    continue;

                const auto& stage = cascade.stages[(size_t) s];
                lanes.a1[l] = stage.a1;
                lanes.a2[l] = stage.a2;
                lanes.a3[l] = stage.a3;
                lanes.m0[l] = stage.m0;
                lanes.m1[l] = stage.m1;
                lanes.m2[l] = stage.m2;
            }

            f.onePoleGain[l] = cascade.stages[0].onePoleGain;
            f.onePole[l] = flag (onePole);
            f.highPass[l] = flag (onePole && cascade.stages[0].highPass);
        }

        if (layout)
        {
            const auto filtered = slot == 0 ? filtersSlotZero (place, numChannels) : filtersSlotOne (place, numChannels);
            // For example, Mid on two channels writes both lanes, although only slot 0 filters.
            f.written[l] = flag (settings.audible && writesChannel ((int) slot, place, numChannels));
            // An inaudible band, or a slot it does not filter, such as slot 1 of Left on two
            // channels, keeps its filter memory.
            f.stateKept[l] = flag (! (settings.audible && filtered));
            f.midPair[l] = flag (stereo && place == (int) BandPlace::mid);
            f.sidePair[l] = flag (stereo && place == (int) BandPlace::side);
            f.monoPair[l] = flag (! stereo);
        }
    }

    if (mix)
    {
        // The cross-fade weights in single precision, reaching newMix on the last sample; both
        // lanes of the position take the same weight.
        const auto step = settings.newMix - settings.oldMix;
        const auto lane = (size_t) (2 * position);
        for (int i = 0; i < weightRows (settings, length); ++i)
        {
            // The float arithmetic gives oldMix 0, newMix 1 over 16 samples the weights 1/16, 2/16
            // and so on up to exactly 1; equal mixes give oldMix in every row.
            const auto weight = (double) (settings.oldMix + (float) (i + 1) * step / (float) length);
            f.weights[(size_t) i][lane] = weight;
            f.weights[(size_t) i][lane + 1] = weight;
        }
    }
}

FilterPass BandPipeline::filterPass (int firstPosition, int endPosition) noexcept
{
    FilterPass pass;
    pass.lanes = &filters;
    pass.rows = &rows;

    // The bits of positions [firstPosition, endPosition): from 1 to 3 gives 0b111 & ~0b1 = 0b110.
    const auto inPass = ((1u << endPosition) - 1u) & ~((1u << firstPosition) - 1u);
    // Searches from 4 stages down to 2 and stops at the first count any position in the pass has;
    // if every position has 0 or 1 stages, numStages stays 1.
    for (int s = FilterCascade::maxStages; s > 1 && pass.numStages == 1; --s)
        if ((needs.byStages[(size_t) s] & inPass) != 0)
            pass.numStages = s;

    pass.onePole = (needs.onePole & inPass) != 0;
    pass.placements = (needs.placements & inPass) != 0;
    // Every position in the pass must be fullyOn and have exactly the pass's stage count.
    pass.fullyOn = (needs.fullyOn & needs.byStages[(size_t) pass.numStages] & inPass) == inPass;
    return pass;
}

void BandPipeline::runFilters (LaneWidth width, int step) noexcept
{
    if (filterExtent.endPosition == 0)
        return;

    auto pass = filterPass (filterExtent.firstPosition, filterExtent.endPosition);
    // Overwrites only the LanePass base, keeping the stage count and flags from filterPass.
    static_cast<LanePass&> (pass) = startPass (filterExtent, filters.stopsShort, step);
    pass.step = step;
    runFilterPass (width, pass);
}

void BandPipeline::runRepeatedSteps (LaneWidth width, int step, int numSteps, int numPositions) noexcept
{
    // Covers every position from 0 with full sub-blocks, so stopsShort is not consulted and no
    // masks are written.
    auto pass = filterPass (0, numPositions);
    pass.input = rows.step (step);
    pass.firstLane = 0;
    pass.endLane = 2 * numPositions;
    pass.length = subBlockSize;
    pass.shortLength = subBlockSize;
    pass.step = step;
    pass.numSteps = numSteps;
    runFilterPass (width, pass);
}

void BandPipeline::loadFilterMemory (int position, const BandState& band) noexcept
{
    // Copies all four stages of both slots, whatever the cascade's stage count.
    for (size_t slot = 0; slot < 2; ++slot)
    {
        const auto lane = (size_t) (2 * position) + slot;
        for (size_t s = 0; s < (size_t) FilterCascade::maxStages; ++s)
        {
            filters.stages[s].s1[lane] = band.filterState[slot][s].s1;
            filters.stages[s].s2[lane] = band.filterState[slot][s].s2;
        }
    }
}

void BandPipeline::keepFilter (const PipelineSlot& slot, BandState& band) const noexcept
{
    // Only a slot marked last copies the lanes' memory back; otherwise the band keeps what it
    // held.
    if (! slot.last)
        return;

    for (size_t channelSlot = 0; channelSlot < 2; ++channelSlot)
    {
        const auto lane = (size_t) (2 * slot.position) + channelSlot;
        for (size_t s = 0; s < (size_t) FilterCascade::maxStages; ++s)
            band.filterState[channelSlot][s] = { filters.stages[s].s1[lane], filters.stages[s].s2[lane] };
    }
}
