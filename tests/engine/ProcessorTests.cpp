/*
 * Tests the processor's fixed host-facing answers, its per-band snapshot read-out and its
 * bus-layout check. Most tests build a fresh processor and either read its defaults or write
 * values straight into the parameter tree's raw atomics through raw, skipping host normalisation
 * and ranges. They then read those values back through isBandUsed and getBandSnapshot. The layout
 * test first asks isBusesLayoutSupported directly, then goes through setBusesLayout to see the
 * same verdict applied to the channel counts.
 */
#include "WellenbildmeisterProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Gives the plain-value atomic behind one band parameter, so a test can store values that the
// parameter's range or step would never produce. getRawParameterValue returns null for an id it
// does not know, so field must be one of the names the processor registers.
std::atomic<float>& raw (WellenbildmeisterProcessor& processor, int band, const char* field)
{
    return *processor.apvts.getRawParameterValue (bandParamId (band, field));
}

TEST (Processor, ReportsItsIdentityToHosts)
{
    WellenbildmeisterProcessor processor;
    EXPECT_EQ (processor.getName(), "Divorarorez Odurodavodivuvuva");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // A null result means the processor exposes no bypass parameter of its own.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // ASSERT rather than EXPECT, because the loop below fetches bus 0 on each side and
    // dereferences it.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    for (const auto& [isInput, name] : { std::pair { true, "Input" }, std::pair { false, "Output" } })
    {
        const auto* bus = processor.getBus (isInput, 0);
        EXPECT_EQ (bus->getName(), name);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabledByDefault());
    }
}

TEST (BandSnapshot, FreshProcessorHasNoBandInUseAndReadsTheDefaults)
{
    WellenbildmeisterProcessor processor;
    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE ("band " + std::to_string (b));
        EXPECT_FALSE (processor.isBandUsed (b));
        const auto s = processor.getBandSnapshot (b);
        EXPECT_FALSE (s.active);
        EXPECT_EQ (s.type, 0);
        // defaultBandFrequencies is indexed by band number, so band b's default frequency is entry
        // b.
        EXPECT_NEAR (s.freq, defaultBandFrequencies[(size_t) b], 0.01f);
        EXPECT_EQ (s.gain, 0.0f);
        EXPECT_NEAR (s.q, 0.707f, 1.0e-5f);
        EXPECT_EQ (s.slope, 3);
        EXPECT_EQ (s.range, 0.0f);
        EXPECT_NEAR (s.thresh, -24.0f, 1.0e-4f);
        EXPECT_NEAR (s.attack, 10.0f, 1.0e-4f);
        EXPECT_NEAR (s.release, 120.0f, 1.0e-3f);
        EXPECT_EQ (s.place, 0);
    }
}

// Raw values are written straight into the parameter atomics, so values between the
// choice indices (as a host can never set, but a race or a bad state could) reach the snapshot.
TEST (BandSnapshot, UsedAndActiveNeedValuesAboveOneHalf)
{
    struct Case
    {
        float used, on;
        bool expectUsed, expectActive;
    };
    // The threshold is strictly above 0.5: 0.5 reads as unused and 0.500001 as used. Active also
    // needs used, so the first row gives inactive even with on at 1.
    const Case cases[] {
        { 0.0f, 1.0f, false, false },
        { 0.5f, 1.0f, false, false },
        { 0.500001f, 1.0f, true, true },
        { 1.0f, 0.5f, true, false },
        { 1.0f, 0.0f, true, false },
        { 1.0f, 1.0f, true, true },
    };

    WellenbildmeisterProcessor processor;
    for (const auto& c : cases)
        for (int b : { 0, 5, 7 })
        {
            SCOPED_TRACE ("band " + std::to_string (b) + " used " + std::to_string (c.used) + " on " + std::to_string (c.on));
            raw (processor, b, "used") = c.used;
            raw (processor, b, "on") = c.on;
            EXPECT_EQ (processor.isBandUsed (b), c.expectUsed);
            EXPECT_EQ (processor.getBandSnapshot (b).active, c.expectActive);
            // Clearing used while on keeps its value must turn active off. This also leaves the
            // band unused for the next case.
            raw (processor, b, "used") = 0.0f;
            EXPECT_FALSE (processor.getBandSnapshot (b).active) << "another band's values leaked in";
        }
}

TEST (BandSnapshot, ChoicesAreTruncatedAndClamped)
{
    struct Case
    {
        const char* field;
        float rawValue;
        int expected;
    };
    // Choices are truncated toward zero and then clamped. For example, 2.99 gives 2, not 3, and
    // 7.5 for type clamps to the top index 6. The tops are 6 for type, 5 for slope and 4 for
    // place, and negatives clamp to 0.
    const Case cases[] {
        { "type", 6.9f, 6 },
        { "type", 7.5f, 6 },
        { "type", -0.5f, 0 },
        { "type", -3.0f, 0 },
        { "type", 2.99f, 2 },
        { "slope", 5.99f, 5 },
        { "slope", 6.0f, 5 },
        { "slope", -0.9f, 0 },
        { "slope", 1.5f, 1 },
        { "place", 4.5f, 4 },
        { "place", 5.0f, 4 },
        { "place", -0.5f, 0 },
        { "place", 3.7f, 3 },
    };

    // One processor serves every case. Each case writes only the field it reads, so leftovers in
    // other fields do not matter.
    WellenbildmeisterProcessor processor;
    for (const auto& c : cases)
        for (int b : { 0, 7 })
        {
            SCOPED_TRACE (std::string (c.field) + " " + std::to_string (c.rawValue) + " band " + std::to_string (b));
            raw (processor, b, c.field) = c.rawValue;
            const auto s = processor.getBandSnapshot (b);
            // Picks the snapshot member that belongs to the field under test.
            const auto actual = std::string (c.field) == "type" ? s.type : std::string (c.field) == "slope" ? s.slope
                                                                                                            : s.place;
            EXPECT_EQ (actual, c.expected);
        }
}

TEST (BandSnapshot, EachFieldReadsItsOwnBandsParameter)
{
    WellenbildmeisterProcessor processor;

    // Distinct values per band and field, floats outside their ranges on purpose: the
    // snapshot copies them without clamping.
    const auto value = [] (int b, int k) { return 1000.0f * (float) (b + 1) + 10.0f * (float) k + 0.25f; };
    const char* floatFields[] { "freq", "gain", "q", "range", "thresh", "attack", "release" };
    for (int b = 0; b < 8; ++b)
    {
        raw (processor, b, "used") = 1.0f;
        raw (processor, b, "on") = b % 2 == 0 ? 1.0f : 0.0f;
        // Type, slope and place follow different cycles over the bands, so a snapshot that read a
        // neighbouring band's field would mismatch at least one of them.
        raw (processor, b, "type") = (float) (b % 7);
        raw (processor, b, "slope") = (float) (5 - b % 6);
        raw (processor, b, "place") = (float) (b % 5);
        for (int k = 0; k < 7; ++k)
            raw (processor, b, floatFields[k]) = value (b, k);
    }

    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE ("band " + std::to_string (b));
        const auto s = processor.getBandSnapshot (b);
        // Every band has used set to 1, so active here follows on alone.
        EXPECT_EQ (s.active, b % 2 == 0);
        EXPECT_EQ (s.type, b % 7);
        EXPECT_EQ (s.slope, 5 - b % 6);
        EXPECT_EQ (s.place, b % 5);
        const float copied[] { s.freq, s.gain, s.q, s.range, s.thresh, s.attack, s.release };
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ (copied[k], value (b, k)) << floatFields[k];
    }
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        // nullopt leaves the bus out of the layout entirely, while Set::disabled() adds a bus that
        // has no channels. Both cases must be rejected.
        std::optional<Set> input, output; // nullopt: no bus at all
        bool accepted;
    };
    // Only mono to mono and stereo to stereo are accepted. Mismatched widths, wider sets, missing
    // buses and disabled buses all fail.
    const Case cases[] {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
        { "no input bus", std::nullopt, Set::stereo(), false },
        { "disabled input bus", Set::disabled(), Set::stereo(), false },
        { "no output bus", Set::stereo(), std::nullopt, false },
        { "disabled both", Set::disabled(), Set::disabled(), false },
    };

    WellenbildmeisterProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A case adds only the buses it names, so a missing side reaches the check as an empty bus
        // array.
        juce::AudioProcessor::BusesLayout layout;
        if (c.input)
            layout.inputBuses.add (*c.input);
        if (c.output)
            layout.outputBuses.add (*c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
    }

    // The framework's own negotiation goes through the same check.
    juce::AudioProcessor::BusesLayout monoToMono, monoToStereo;
    monoToMono.inputBuses.add (Set::mono());
    monoToMono.outputBuses.add (Set::mono());
    monoToStereo.inputBuses.add (Set::mono());
    monoToStereo.outputBuses.add (Set::stereo());
    // An accepted layout is applied, so the mono layout leaves one channel on each side.
    EXPECT_TRUE (processor.setBusesLayout (monoToMono));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
    // A refused layout changes nothing: the output stays at the one channel from the mono layout
    // before it.
    EXPECT_FALSE (processor.setBusesLayout (monoToStereo));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}
} // namespace
