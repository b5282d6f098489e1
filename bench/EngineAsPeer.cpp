/*
 * Runs the engine under the peer method: it reads option pairs, builds one of five named band
 * setups, chooses a lane width, and then passes a per-block processing callback to
 * PeerMethod::run. Setup names and lane names are both plain strings from the command line, and
 * any unknown one ends in the usage message with exit code 2. The processor takes its lanes and
 * band settings before prepareToPlay.
 */
#include "EngineAsPeer.h"

#include "BandSetting.h"
#include "PeerMethod.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// makeSetup indexes this by band, so it needs an entry for each of numBands.
constexpr float bellFrequencies[] { 60.0f, 150.0f, 400.0f, 1000.0f, 2500.0f, 6000.0f, 12000.0f, 18000.0f };
constexpr int steepestSlope = 5;
constexpr int twelveDbSlope = 1;

// The five setups of the side-by-side table; every band in use, on and Stereo.
bool makeSetup (const std::string& name, std::vector<BandSetting>& bands)
{
    // "off" succeeds with no bands, so every band stays as the processor starts.
    if (name == "off")
        return true;

    for (int b = 0; b < numBands; ++b)
    {
        const auto f = bellFrequencies[b];
        if (name == "bells")
            bands.push_back ({ FilterType::bell, f, 2.0f, 1.0f });
        else if (name == "dynamic")
            bands.push_back ({ FilterType::bell, f, 2.0f, 1.0f, 3, -6.0f, -40.0f, BandPlace::stereo });
        else if (name == "cuts")
            bands.push_back ({ b < 4 ? FilterType::lowCut : FilterType::highCut, f, 0.0f, 0.707f, steepestSlope });
    }

    // fil4 replaces the whole vector, since the loop above added nothing for this name.
    if (name == "fil4")
        bands = { { FilterType::lowCut, 20.0f, 0.0f, 0.707f, twelveDbSlope },
                  { FilterType::lowShelf, 80.0f, 2.0f, 0.707f },
                  { FilterType::bell, 160.0f, 2.0f, 0.6f },
                  { FilterType::bell, 397.0f, 2.0f, 0.6f },
                  { FilterType::bell, 1250.0f, 2.0f, 0.6f },
                  { FilterType::bell, 2500.0f, 2.0f, 0.6f },
                  { FilterType::highShelf, 8000.0f, 2.0f, 0.707f },
                  { FilterType::highCut, 20000.0f, 0.0f, 0.707f, twelveDbSlope } };

    // An unknown name leaves the vector empty and so fails here.
    return ! bands.empty();
}

struct LaneName
{
    LaneWidth width;
    const char* name;
};

// One table serves both parsing and printing, so a name added here works in both directions.
constexpr LaneName laneNames[] { { LaneWidth::sse2, "sse2" }, { LaneWidth::avx2, "avx2" }, { LaneWidth::avx512, "avx512" } };

bool parseLanes (const std::string& text, LaneWidth& width)
{
    for (const auto& lane : laneNames)
        if (text == lane.name)
        {
            width = lane.width;
            return true;
        }

    return false;
}

const char* nameOf (LaneWidth width)
{
    for (const auto& lane : laneNames)
        if (lane.width == width)
            return lane.name;

    // Reached only for a width missing from laneNames.
    return "?";
}
} // namespace

bool wantsPeerMethod (int argc, char** argv)
{
    // The option must come first; runPeerMethod relies on that.
    return argc > 1 && std::strcmp (argv[1], "--lv2perf-method") == 0;
}

int runPeerMethod (int argc, char** argv)
{
    std::string setup;
    auto measuredSeconds = PeerMethod::defaultSeconds;
    std::vector<BandSetting> bands;
    auto lanes = widestLanes();

    // Arguments are read in pairs from index 1. An unknown option, or a --lanes value that does
    // not parse, clears setup, so makeSetup fails later; for example "--lanes neon" ends in the
    // usage message.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--lv2perf-method")
            setup = argv[i + 1];
        else if (option == "-t")
            measuredSeconds = std::atof (argv[i + 1]);
        else if (option != "--lanes" || ! parseLanes (argv[i + 1], lanes))
            setup.clear();
    }

    // An even argc means an option lacks its value. The negated comparison also rejects NaN.
    if (argc % 2 != 1 || ! makeSetup (setup, bands) || ! (measuredSeconds > 0.0))
    {
        std::fprintf (stderr, "usage: %s --lv2perf-method off|bells|dynamic|cuts|fil4 [-t SECONDS] [--lanes sse2|avx2|avx512]\n", argv[0]);
        return 2;
    }

    WellenbildmeisterProcessor processor;
    if (! processor.setLaneWidth (lanes))
    {
        std::fprintf (stderr, "this processor cannot run those lanes\n");
        return 2;
    }
    std::printf ("lanes: %s\n", nameOf (lanes));
    applyBandSettings (processor, bands);
    processor.prepareToPlay (PeerMethod::sampleRate, PeerMethod::blockSize);

    juce::AudioBuffer<float> buffer (2, PeerMethod::blockSize);
    juce::MidiBuffer midi;
    // The same two channels serve as input and output because processBlock works in place; buffer
    // and midi stay in scope for the whole run.
    return PeerMethod::run ({ "wellenbildmeister:" + setup,
                              1,
                              1,
                              { buffer.getWritePointer (0), buffer.getWritePointer (1) },
                              { buffer.getReadPointer (0), buffer.getReadPointer (1) },
                              [&] { processor.processBlock (buffer, midi); } },
                            measuredSeconds);
}
