/*
 * Exercises the analyser queue from both ends. pushToAnalyserFifo writes a mono block, or the mean
 * of a stereo pair, into the queue's ring buffer, and pullAnalyserSamples empties every ready
 * sample into a fixed-length history, shifting older history out. The fixture keeps one queue per
 * test. Its helpers push, drain into a history prefilled with -1, or move both read and write
 * positions to a chosen offset so that later pushes straddle the buffer's end. Tests with several
 * cases build a fresh queue for each, so no samples carry over between them.
 */
#include "AnalyserFifo.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace
{
// The tests treat size - 1 as the most the queue can hold: a queue with that many samples ready
// takes nothing more.
constexpr int capacity = AnalyserFifo::size - 1;

// Consecutive values first, first + 1, and so on; distinct values make any reordering, loss or
// duplication show in a comparison. A count of zero gives an empty vector.
std::vector<float> ramp (int count, float first)
{
    std::vector<float> values ((size_t) count);
    std::iota (values.begin(), values.end(), first);
    return values;
}

class AnalyserQueue : public ::testing::Test
{
protected:
    void push (const std::vector<float>& mono) { pushToAnalyserFifo (*queue, mono.data(), nullptr, (int) mono.size()); }

    std::vector<float> drain (size_t historyLength)
    {
        // Prefilling with -1 makes any history slot the drain failed to write show up in a
        // comparison.
        std::vector<float> history (historyLength, -1.0f);
        pullAnalyserSamples (*queue, history);
        return history;
    }

    // Moves both positions to offset by passing samples through without keeping them.
    void advanceTo (int offset)
    {
        // Pushing offset zeros and draining them into an empty history leaves nothing ready but
        // both positions at offset; for offsets up to size - 1 the push always fits.
        push (std::vector<float> ((size_t) offset, 0.0f));
        std::vector<float> none;
        pullAnalyserSamples (*queue, none);
        ASSERT_EQ (queue->fifo.getNumReady(), 0);
    }

    std::unique_ptr<AnalyserFifo> queue = std::make_unique<AnalyserFifo>();
};

TEST_F (AnalyserQueue, MonoBlockIsQueuedUnchangedAndStereoAsTheMeanOfBothChannels)
{
    // The tiny opposite pair checks that small samples pass through, and that their stereo mean
    // comes out as exactly 0.
    const std::vector<float> left { 1.0f, -0.5f, 0.25f, 3.0e-8f, 0.1f };
    const std::vector<float> right { 0.0f, 0.5f, 0.5f, -3.0e-8f, 0.2f };

    pushToAnalyserFifo (*queue, left.data(), nullptr, (int) left.size());
    EXPECT_EQ (drain (left.size()), left);

    pushToAnalyserFifo (*queue, left.data(), right.data(), (int) left.size());
    const auto history = drain (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ (history[i], (left[i] + right[i]) * 0.5f) << "sample " << i;
}

TEST_F (AnalyserQueue, EmptyQueueAndEmptyPushesLeaveTheHistoryUntouched)
{
    const auto before = ramp (64, 100.0f);
    auto history = before;
    pullAnalyserSamples (*queue, history);
    EXPECT_EQ (history, before);

    const std::vector<float> block { 1.0f, 2.0f };
    pushToAnalyserFifo (*queue, block.data(), nullptr, 0);
    // A zero or negative count makes nothing ready, so the following drain leaves the history as
    // it was.
    pushToAnalyserFifo (*queue, block.data(), block.data(), -5);
    EXPECT_EQ (queue->fifo.getNumReady(), 0);
    pullAnalyserSamples (*queue, history);
    EXPECT_EQ (history, before);
}

TEST_F (AnalyserQueue, FullQueueDropsTheNewestSamples)
{
    struct Case
    {
        const char* name;
        int queuedBefore;
        int blockSize;
        int expectedKept; // of the last block
    };
    // Worked case: size - 100 queued leaves capacity - (size - 100) = 99 free slots, so only the
    // first 99 of the 512 new samples are kept and the rest are dropped.
    const Case cases[] {
        { "full queue takes nothing", capacity, 16, 0 },
        { "free space 100 takes 99 of 512", AnalyserFifo::size - 100, 512, 99 },
        { "exactly fits", capacity - 512, 512, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        queue = std::make_unique<AnalyserFifo>();
        push (ramp (c.queuedBefore, 0.0f));
        push (ramp (c.blockSize, 100000.0f));
        ASSERT_EQ (queue->fifo.getNumReady(), c.queuedBefore + c.expectedKept);

        // The drain must return the old ramp, then the kept head of the new block, in order, and
        // leave nothing behind.
        auto expected = ramp (c.queuedBefore, 0.0f);
        const auto kept = ramp (c.expectedKept, 100000.0f);
        expected.insert (expected.end(), kept.begin(), kept.end());
        EXPECT_EQ (drain (expected.size()), expected);
        EXPECT_EQ (queue->fifo.getNumReady(), 0);
    }
}

TEST_F (AnalyserQueue, PushesAndDrainsAcrossTheEndOfTheBufferKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        int startOffset;
        std::vector<int> blocks;
    };
    // From size - 68, a block of 200 puts 68 samples in the buffer's tail and wraps 132 to index
    // 0. The two blocks of 50 from size - 50 meet exactly at the end, so only the drain has to
    // read across it.
    const Case cases[] {
        { "one block split in two", AnalyserFifo::size - 68, { 200 } },
        { "split after a single sample", AnalyserFifo::size - 1, { 6 } },
        { "two blocks meet at the end, the drain splits", AnalyserFifo::size - 50, { 50, 50 } },
        { "several blocks, one of them split", AnalyserFifo::size - 300, { 128, 128, 128, 128 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        queue = std::make_unique<AnalyserFifo>();
        advanceTo (c.startOffset);

        std::vector<float> expected;
        for (auto size : c.blocks)
        {
            // Each block continues the ramp where the previous one stopped, so the concatenated
            // expected vector is one unbroken ramp.
            const auto block = ramp (size, 1.0f + (float) expected.size());
            push (block);
            expected.insert (expected.end(), block.begin(), block.end());
        }

        // The samples really sit on both sides of the buffer's end.
        EXPECT_EQ (queue->buffer[(size_t) c.startOffset], expected.front());
        // Index size - startOffset is the first sample written after the wrap; for size - 68 that
        // is expected[68], the value 69.
        EXPECT_EQ (queue->buffer[0], expected[(size_t) (AnalyserFifo::size - c.startOffset)]);

        EXPECT_EQ (drain (expected.size()), expected);
    }
}

TEST_F (AnalyserQueue, DrainSlidesTheNewestSamplesIntoTheHistory)
{
    struct Case
    {
        size_t historyLength;
        int ready;
    };
    // Ready counts around the history length probe the split between keeping part of the old
    // history and replacing all of it. Length 0 checks that nothing is written while the queue is
    // still emptied.
    const Case cases[] {
        { 4096, 1 },
        { 4096, 1000 },
        { 4096, 4095 },
        { 4096, 4096 },
        { 4096, 4097 },
        { 4096, 10000 },
        { 4096, capacity },
        { 10, 3 },
        { 0, 500 },
        { 0, capacity },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("history " + std::to_string (c.historyLength) + ", ready " + std::to_string (c.ready));
        queue = std::make_unique<AnalyserFifo>();
        const auto incoming = ramp (c.ready, 1.0f);
        push (incoming);

        const auto old = ramp ((int) c.historyLength, -100000.0f);
        auto history = old;
        pullAnalyserSamples (*queue, history);

        // The history holds the most recent samples of old followed by incoming, oldest first.
        auto all = old;
        all.insert (all.end(), incoming.begin(), incoming.end());
        // Worked case: history 4096 with 1000 ready expects the last 3096 old values followed by
        // all 1000 new ones; with 10000 ready only the last 4096 incoming samples remain.
        const std::vector<float> expected (all.end() - (std::ptrdiff_t) c.historyLength, all.end());
        EXPECT_EQ (history, expected);
        EXPECT_EQ (queue->fifo.getNumReady(), 0) << "the drain consumes everything, kept or not";
    }
}
} // namespace
