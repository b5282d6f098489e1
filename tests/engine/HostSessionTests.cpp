// Sessions of host calls as the host session fuzzer plays them: its seeds and the inputs of
// every fault it found.
#include "fuzz/HostSessionCheck.h"

#include <gtest/gtest.h>

TEST (HostSession, SeedAndRegressionCasesRunSafely)
{
    const juce::File folder (WBM_FUZZ_CASES);
    int count = 0;
    for (const auto* sub : { "host-corpus", "host-regressions" })
    {
        for (const auto& file : folder.getChildFile (sub).findChildFiles (juce::File::findFiles, false))
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            EXPECT_EQ (host_session_check::check (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), "");
            ++count;
        }
    }
    EXPECT_GE (count, 10);
}
