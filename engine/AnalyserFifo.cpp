/*
 * Carries mono samples from the audio thread to the display through AbstractFifo's two-part
 * regions. The push side writes what fits; the pull side shifts history left and appends
 * everything that has arrived.
 */
#include "AnalyserFifo.h"

#include <algorithm>

void pushToAnalyserFifo (AnalyserFifo& queue, const float* left, const float* right, int numSamples) noexcept
{
    int start1, size1, start2, size2;
    queue.fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    // i counts from the start of the block across both regions, so the second region continues at
    // index size1.
    const auto mix = [left, right] (int i) { return right != nullptr ? (left[i] + right[i]) * 0.5f : left[i]; };

    for (int i = 0; i < size1; ++i)
        queue.buffer[(size_t) (start1 + i)] = mix (i);

    for (int i = 0; i < size2; ++i)
        queue.buffer[(size_t) (start2 + i)] = mix (size1 + i);

    // Samples beyond size1 + size2 did not fit and are dropped; max guards against negative sizes.
    queue.fifo.finishedWrite (std::max (0, size1) + std::max (0, size2));
}

void pullAnalyserSamples (AnalyserFifo& queue, std::vector<float>& history)
{
    const auto ready = queue.fifo.getNumReady();
    if (ready <= 0)
        return;

    int start1, size1, start2, size2;
    queue.fifo.prepareToRead (ready, start1, size1, start2, size2);
    const auto total = size1 + size2;
    const auto length = (int) history.size();

    // When more samples arrive than history holds, nothing is shifted and place keeps only the
    // newest. With length 4 and total 6, only j = 2..5 is written.
    if (length - total > 0)
        std::copy (history.begin() + total, history.end(), history.begin());

    const auto place = [&history, length, total] (int j, float sample) {
        const auto index = length - total + j;
        if (index >= 0)
            history[(size_t) index] = sample;
    };

    for (int j = 0; j < size1; ++j)
        place (j, queue.buffer[(size_t) (start1 + j)]);

    for (int j = 0; j < size2; ++j)
        place (size1 + j, queue.buffer[(size_t) (start2 + j)]);

    queue.fifo.finishedRead (total);
}
