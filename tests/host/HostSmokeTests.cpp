/*
 * Checks that the built VST3 bundle path exists on disk.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (HostSmoke, BundleExists)
{
    EXPECT_TRUE (juce::File (WBM_VST3_BUNDLE).exists()) << WBM_VST3_BUNDLE;
}
