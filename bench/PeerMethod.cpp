#include "PeerMethod.h"

#include "BandSetting.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double warmUpSeconds = 1.0;
constexpr double defaultSeconds = 20.0;

// xorshift64* white noise through Paul Kellet's economy pinking filter, in double precision.
struct PinkNoise
{
    explicit PinkNoise (std::uint64_t seed)
        : state (seed)
    {
    }

    float next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const auto r = state * 0x2545F4914F6CDD1Dull;
        const auto white = (double) (r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return (float) ((b0 + b1 + b2 + white * 0.1848) * 0.065);
    }

    std::uint64_t state;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

double seconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

constexpr float bellFrequencies[] { 60.0f, 150.0f, 400.0f, 1000.0f, 2500.0f, 6000.0f, 12000.0f, 18000.0f };
constexpr int steepestSlope = 5;
constexpr int twelveDbSlope = 1;

// The five setups of the side-by-side table; every band in use, on and Stereo.
bool makeSetup (const std::string& name, std::vector<BandSetting>& bands)
{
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

    if (name == "fil4")
        bands = { { FilterType::lowCut, 20.0f, 0.0f, 0.707f, twelveDbSlope },
                  { FilterType::lowShelf, 80.0f, 2.0f, 0.707f },
                  { FilterType::bell, 160.0f, 2.0f, 0.6f },
                  { FilterType::bell, 397.0f, 2.0f, 0.6f },
                  { FilterType::bell, 1250.0f, 2.0f, 0.6f },
                  { FilterType::bell, 2500.0f, 2.0f, 0.6f },
                  { FilterType::highShelf, 8000.0f, 2.0f, 0.707f },
                  { FilterType::highCut, 20000.0f, 0.0f, 0.707f, twelveDbSlope } };

    return ! bands.empty();
}

struct LaneName
{
    LaneWidth width;
    const char* name;
};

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

    return "?";
}
} // namespace

bool wantsPeerMethod (int argc, char** argv)
{
    return argc > 1 && std::strcmp (argv[1], "--lv2perf-method") == 0;
}

int runPeerMethod (int argc, char** argv)
{
    std::string setup;
    auto measuredSeconds = defaultSeconds;
    std::vector<BandSetting> bands;
    auto lanes = widestLanes();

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

    if (argc % 2 != 1 || ! makeSetup (setup, bands) || ! (measuredSeconds > 0.0))
    {
        std::fprintf (stderr, "usage: %s --lv2perf-method off|bells|dynamic|cuts|fil4 [-t SECONDS] [--lanes sse2|avx2|avx512]\n", argv[0]);
        return 2;
    }

    _mm_setcsr (_mm_getcsr() | 0x8040); // flush-to-zero and denormals-are-zero, as the peers run

    const auto warmUpBlocks = (std::uint64_t) std::ceil (warmUpSeconds * sampleRate / blockSize);
    const auto measuredBlocks = (std::uint64_t) std::ceil (measuredSeconds * sampleRate / blockSize);
    const auto measuredFrames = measuredBlocks * blockSize;
    const auto totalFrames = (warmUpBlocks + measuredBlocks) * blockSize;

    std::vector<float> input[2] { std::vector<float> (totalFrames), std::vector<float> (totalFrames) };
    std::vector<float> output[2] { std::vector<float> (measuredFrames), std::vector<float> (measuredFrames) };
    PinkNoise left (0x9E3779B97F4A7C15ull), right (0xD1B54A32D192ED03ull);
    for (std::uint64_t i = 0; i < totalFrames; ++i)
    {
        input[0][i] = left.next();
        input[1][i] = right.next();
    }

    WellenbildmeisterProcessor processor;
    if (! processor.setLaneWidth (lanes))
    {
        std::fprintf (stderr, "this processor cannot run those lanes\n");
        return 2;
    }
    std::printf ("lanes: %s\n", nameOf (lanes));
    applyBandSettings (processor, bands);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto processBlockAt = [&] (std::uint64_t frame) {
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (buffer.getWritePointer (ch), input[ch].data() + frame, blockSize * sizeof (float));
        processor.processBlock (buffer, midi);
    };

    for (std::uint64_t b = 0; b < warmUpBlocks; ++b)
        processBlockAt (b * blockSize);

    const auto cpuStart = seconds (CLOCK_PROCESS_CPUTIME_ID), wallStart = seconds (CLOCK_MONOTONIC);
    for (std::uint64_t b = 0; b < measuredBlocks; ++b)
    {
        processBlockAt ((warmUpBlocks + b) * blockSize);
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (output[ch].data() + b * blockSize, buffer.getReadPointer (ch), blockSize * sizeof (float));
    }
    const auto cpu = seconds (CLOCK_PROCESS_CPUTIME_ID) - cpuStart, wall = seconds (CLOCK_MONOTONIC) - wallStart;

    double sumIn = 0.0, sumOut = 0.0, maxDiff = 0.0;
    std::uint64_t nonFinite = 0, hash = 1469598103934665603ull;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* x = input[ch].data() + warmUpBlocks * blockSize;
        for (std::uint64_t i = 0; i < measuredFrames; ++i)
        {
            const auto y = output[ch][i];
            if (! std::isfinite (y))
            {
                ++nonFinite;
                continue;
            }
            sumIn += (double) x[i] * x[i];
            sumOut += (double) y * y;
            maxDiff = std::fmax (maxDiff, std::fabs ((double) y - x[i]));
        }

        const auto* bytes = reinterpret_cast<const std::uint8_t*> (output[ch].data());
        for (std::uint64_t i = 0; i < measuredFrames * sizeof (float); ++i)
        {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }

    const auto audioSeconds = (double) measuredFrames / sampleRate;
    const auto rmsIn = std::sqrt (sumIn / (2.0 * (double) measuredFrames));
    const auto rmsOut = std::sqrt (sumOut / (2.0 * (double) measuredFrames));
    std::printf ("RESULT uri=wellenbildmeister:%s k=1 per_stage=1 block=%d seconds=%.3f cpu_s=%.6f wall_s=%.6f rtf=%.2f "
                 "ns_per_frame=%.3f rms_in=%.6f rms_out=%.6f delta_db=%.3f max_abs_diff=%.6g nonfinite=%llu checksum=%016llx\n",
                 setup.c_str(), blockSize, audioSeconds, cpu, wall, audioSeconds / cpu, cpu * 1.0e9 / (double) measuredFrames,
                 rmsIn, rmsOut, 20.0 * std::log10 (std::fmax (rmsOut, 1.0e-30) / rmsIn), maxDiff,
                 (unsigned long long) nonFinite, (unsigned long long) hash);
    return nonFinite > 0 ? 4 : 0;
}
