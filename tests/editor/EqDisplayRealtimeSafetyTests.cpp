// The display's timer and curves run on the message thread every 33 ms: after their first run
// they allocate only when the plot grows, and the timer takes no lock.
#include "EqDisplay.h"
#include "TestHelpers.h"
#include "engine/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <vector>

using realtime_guard::countDuring;

TEST (RealtimeSafety, DisplayTickAllocatesOnlyWhenThePlotWidthChanges)
{
    using namespace testing_helpers;
    WellenbildmeisterProcessor processor;
    EqDisplay display (processor);
    display.setSize (1068, 392);

    // One tick's worth of audio in both queues, then the display's timer with the guard armed.
    const std::vector<float> samples (1600, 0.1f);
    // Each tick pushes 1600 samples into both queues outside the counted region, so only
    // timerCallback's allocations and locks are measured, and every tick checks that no lock is
    // taken.
    const auto tick = [&] {
        pushToAnalyserFifo (processor.preAnalyserFifo, samples.data(), nullptr, (int) samples.size());
        pushToAnalyserFifo (processor.postAnalyserFifo, samples.data(), nullptr, (int) samples.size());
        const auto counts = countDuring ([&] { display.timerCallback(); });
        EXPECT_EQ (counts.locks, 0);
        return counts.allocations;
    };

    // The spectra start empty, so the first tick has to size them.
    EXPECT_GT (tick(), 0) << "the first tick sizes both spectra";
    EXPECT_EQ (tick(), 0);
    // Hiding the post spectrum and showing it again must reuse its storage, not free it and
    // allocate again.
    setPlain (processor, "analyzer", (float) AnalyserMode::pre);
    EXPECT_EQ (tick(), 0) << "a hidden spectrum keeps its storage";
    setPlain (processor, "analyzer", (float) AnalyserMode::both);
    EXPECT_EQ (tick(), 0) << "and fills it again";
    // The plot is the width minus 42: 1068 gives 1026 points and 1200 gives 1158, so the spectra
    // must grow once.
    display.setSize (1200, 392);
    EXPECT_GT (tick(), 0) << "a wider plot needs longer spectra";
    EXPECT_EQ (tick(), 0);
}

TEST (RealtimeSafety, ResponseCurvesAllocateOnlyWhenThePlotWidthChanges)
{
    using namespace testing_helpers;
    WellenbildmeisterProcessor processor;
    EqDisplay display (processor);
    display.setSize (1068, 392);
    useBand (processor, 0, FilterType::bell, 1000.0f, 3.0f);
    useBand (processor, 1, FilterType::lowCut, 80.0f);
    // The first computation sizes the curves outside any count, so the checks below measure only
    // later recomputations.
    display.computeResponseCurves();

    // The change runs outside the count, so only the recompute that follows it is measured.
    const auto curvesAfter = [&] (auto&& change) {
        change();
        return countDuring ([&] { display.computeResponseCurves(); }).allocations;
    };
    EXPECT_EQ (curvesAfter ([] {}), 0);
    EXPECT_EQ (curvesAfter ([&] { setPlain (processor, bandParamId (0, "gain"), -5.0f); }), 0);
    // Taking band 1 out of use and back in (next line) must keep its curve's storage.
    EXPECT_EQ (curvesAfter ([&] { setPlain (processor, bandParamId (1, "used"), 0.0f); }), 0);
    EXPECT_EQ (curvesAfter ([&] { setPlain (processor, bandParamId (1, "used"), 1.0f); }), 0) << "a band back in use keeps its storage";
    EXPECT_GT (curvesAfter ([&] { display.setSize (1200, 392); }), 0) << "a wider plot needs more points";
}
