// Measures how fast the engine processes stereo white noise at 48 kHz in blocks of 512 for
// a few typical band setups, and compares eight static bells with eight of the framework's
// own double-precision peaking biquads per channel.
//
//     WellenbildmeisterBenchmark [seconds of audio per run, default 10] [runs, default 5] [only: 1..5 or R]
//
// Times are CPU times of the process; the fastest run of each setup is reported, since
// other work on the machine only ever makes a run slower.

#include "BandSetting.h"
#include "EngineAsPeer.h"
#include "Parameters.h"
#include "WellenbildmeisterProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double warmUpSeconds = 1.0;
constexpr juce::int64 noiseSeed = 20240611;
constexpr float noiseAmplitude = 0.5f;
constexpr double defaultSeconds = 10.0;
constexpr int defaultRuns = 5;

// Three of the speed goals: real-time factors for the dynamic bells and the steep cuts, and
// the static bells being no slower than the framework's biquads.
constexpr double dynamicBellsGoal = 400.0;
constexpr double steepCutsGoal = 150.0;
constexpr double staticBellsToReferenceGoal = 1.0;

volatile float outputSink = 0.0f; // keeps every processed block observable

double cpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// Whole blocks of deterministic stereo white noise, made before any timing starts.
struct Noise
{
    explicit Noise (int numBlocksToMake)
        : numBlocks (numBlocksToMake)
    {
        juce::Random random (noiseSeed);
        for (auto& channel : channels)
        {
            channel.resize ((size_t) numBlocks * blockSize);
            for (auto& sample : channel)
                sample = noiseAmplitude * (2.0f * random.nextFloat() - 1.0f);
        }
    }

    void copyBlockInto (juce::AudioBuffer<float>& buffer, int blockIndex) const
    {
        const auto offset = (size_t) (blockIndex % numBlocks) * blockSize;
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, channels[(size_t) ch].data() + offset, blockSize);
    }

    int numBlocks;
    std::array<std::vector<float>, numChannels> channels;
};

int blocksFor (double seconds)
{
    return std::max (1, (int) std::ceil (seconds * sampleRate / blockSize));
}

struct Configuration
{
    std::string name;
    std::vector<BandSetting> bands; // bands 1, 2, ... in use; the rest stay unused
    double realTimeGoal = 0.0;      // 0: no goal of its own
    bool showDynamicGains = false;
};

// Peak level, in dB, that each bell's detector sees of this noise after the bells before
// it have boosted and cut it (Stereo placement; Mid and Side see about 3 dB less).
constexpr std::array<float, numBands> typicalDetectorLevels { -30.0f, -25.0f, -23.0f, -17.0f, -16.0f, -12.0f, -13.0f, -11.0f };

// Bells spread over the default band frequencies, alternately boosting and cutting. Dynamic
// bells get their threshold a few dB under the level they see, so the dynamic gain moves in
// every sub-block rather than resting at its limit.
std::vector<BandSetting> makeBells (float range, BandPlace evenPlace, BandPlace oddPlace, float thresholdBelowLevel)
{
    std::vector<BandSetting> bands;
    for (int b = 0; b < numBands; ++b)
    {
        BandSetting band;
        band.type = FilterType::bell;
        band.freq = defaultBandFrequencies[(size_t) b];
        band.gain = b % 2 == 0 ? 6.0f : -6.0f;
        band.q = 1.0f;
        band.range = range;
        band.thresh = typicalDetectorLevels[(size_t) b] - thresholdBelowLevel;
        band.place = b % 2 == 0 ? evenPlace : oddPlace;
        bands.push_back (band);
    }
    return bands;
}

std::vector<BandSetting> makeSteepCuts()
{
    constexpr std::array<float, numBands> frequencies { 20.0f, 25.0f, 30.0f, 35.0f, 20000.0f, 18000.0f, 16000.0f, 14000.0f };
    constexpr int steepestSlope = 5;

    std::vector<BandSetting> bands;
    for (int b = 0; b < numBands; ++b)
    {
        BandSetting band;
        band.type = b < numBands / 2 ? FilterType::lowCut : FilterType::highCut;
        band.freq = frequencies[(size_t) b];
        band.q = 0.707f;
        band.slope = steepestSlope;
        bands.push_back (band);
    }
    return bands;
}

std::vector<Configuration> makeConfigurations()
{
    return {
        { "no band in use", {}, 0.0, false },
        { "8 static bells +-6 dB, Stereo", makeBells (0.0f, BandPlace::stereo, BandPlace::stereo, 0.0f), 0.0, false },
        { "8 dynamic bells (range -6 dB), Stereo", makeBells (-6.0f, BandPlace::stereo, BandPlace::stereo, 4.0f), dynamicBellsGoal, true },
        { "8 Low/High Cuts 48 dB/Okt, Stereo", makeSteepCuts(), steepCutsGoal, false },
        { "8 dynamic bells, Mid/Side alternating", makeBells (-6.0f, BandPlace::mid, BandPlace::side, 7.0f), 0.0, true },
    };
}

// The framework's own peaking biquads in double precision, one per bell and channel, run
// band after band over the block with the same float -> double -> float trip per sample as
// the engine makes per band.
class ReferenceBells
{
public:
    explicit ReferenceBells (const std::vector<BandSetting>& bands)
    {
        for (const auto& band : bands)
        {
            auto coefficients = juce::dsp::IIR::Coefficients<double>::makePeakFilter (
                sampleRate, (double) band.freq, (double) band.q, (double) juce::Decibels::decibelsToGain (band.gain));

            for (auto& channelFilters : filters)
                channelFilters.emplace_back (coefficients);
        }
    }

    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        juce::ScopedNoDenormals noDenormals;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            for (auto& filter : filters[(size_t) ch])
                for (int i = 0; i < blockSize; ++i)
                    samples[i] = (float) filter.processSample ((double) samples[i]);
        }
    }

private:
    std::array<std::vector<juce::dsp::IIR::Filter<double>>, numChannels> filters;
};

struct Measurement
{
    double cpuSecondsPerRun = std::numeric_limits<double>::max(); // fastest run
    int samplesPerRun = 0;

    double realTimeFactor() const { return (double) samplesPerRun / sampleRate / cpuSecondsPerRun; }
    double nanosecondsPerStereoSample() const { return cpuSecondsPerRun * 1.0e9 / (double) samplesPerRun; }
};

// Runs processOneBlock over the warm-up and then over `runs` timed runs of numBlocks each.
Measurement measure (const Noise& noise, int numBlocks, int runs, const std::function<void (juce::AudioBuffer<float>&)>& processOneBlock)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    int blockIndex = 0;

    const auto processBlocks = [&] (int count) {
        for (int n = 0; n < count; ++n)
        {
            noise.copyBlockInto (buffer, blockIndex++);
            processOneBlock (buffer);
            outputSink = outputSink + buffer.getSample (0, blockSize - 1);
        }
    };

    processBlocks (blocksFor (warmUpSeconds));

    Measurement result;
    result.samplesPerRun = numBlocks * blockSize;

    for (int run = 0; run < runs; ++run)
    {
        const auto start = cpuSeconds();
        processBlocks (numBlocks);
        result.cpuSecondsPerRun = std::min (result.cpuSecondsPerRun, cpuSeconds() - start);
    }

    return result;
}

// The smallest and largest dynamic gain of each band over a further, untimed stretch, to
// show that the dynamics act and move.
std::string describeDynamicGains (WellenbildmeisterProcessor& processor, const Noise& noise)
{
    constexpr double observedSeconds = 2.0;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    std::array<juce::Range<float>, numBands> ranges;

    for (int n = 0; n < blocksFor (observedSeconds); ++n)
    {
        noise.copyBlockInto (buffer, n);
        processor.processBlock (buffer, midi);

        for (size_t b = 0; b < ranges.size(); ++b)
        {
            const auto gain = processor.bandDynamicGainDb[b].load();
            ranges[b] = n == 0 ? juce::Range<float> (gain, gain) : ranges[b].getUnionWith (gain);
        }
    }

    std::string text;
    for (const auto& range : ranges)
        text += " " + juce::String (range.getStart(), 1).toStdString() + ".." + juce::String (range.getEnd(), 1).toStdString();
    return text;
}

std::string describeGoal (double realTimeFactor, double goal)
{
    if (goal <= 0.0)
        return "";

    char text[64];
    std::snprintf (text, sizeof (text), ">= %.0fx  %s", goal, realTimeFactor >= goal ? "met" : "NOT MET");
    return text;
}

void printRow (const char* label, const std::string& name, const Measurement& m, const std::string& goal)
{
    std::printf ("%-3s %-42s %12.1f %12.2f   %s\n", label, name.c_str(), m.realTimeFactor(), m.nanosecondsPerStereoSample(),
                 goal.c_str());
}

struct Options
{
    double seconds = defaultSeconds;
    int runs = defaultRuns;
    std::string only; // "" for everything, else one label: "1" .. "5" or "R"
};

bool parsePositive (const char* text, double& value)
{
    char* end = nullptr;
    const auto parsed = std::strtod (text, &end);
    if (end == text || *end != '\0' || ! (parsed > 0.0) || parsed > 1.0e5)
        return false;

    value = parsed;
    return true;
}

bool parseOptions (int argc, char** argv, Options& options)
{
    auto runs = (double) options.runs;
    if (argc > 4 || (argc > 1 && ! parsePositive (argv[1], options.seconds)) || (argc > 2 && ! parsePositive (argv[2], runs)))
        return false;

    options.runs = std::max (1, (int) runs);

    if (argc > 3)
    {
        options.only = argv[3];
        const auto number = std::atoi (argv[3]);
        const auto isConfiguration = options.only == std::to_string (number) && number >= 1 && number <= 5;
        if (! isConfiguration && options.only != "R")
            return false;
    }

    return true;
}

int runBenchmark (const Options& options)
{
    const auto numBlocks = blocksFor (options.seconds);
    const Noise noise (numBlocks);
    const auto configurations = makeConfigurations();
    const auto selected = [&options] (const std::string& label) { return options.only.empty() || options.only == label; };

    std::printf ("Engine benchmark: %.0f Hz, blocks of %d, stereo white noise (seed %lld, amplitude %.2f),\n"
                 "%.2f s of audio per run after %.1f s of warm-up, fastest of %d runs, CPU time of the process;\n"
                 "ns/sample is CPU time per stereo sample (one left and one right sample).\n\n",
                 sampleRate, blockSize, (long long) noiseSeed, (double) noiseAmplitude, numBlocks * blockSize / sampleRate,
                 warmUpSeconds, options.runs);
    std::printf ("%-3s %-42s %12s %12s   %s\n", "#", "configuration", "x real time", "ns/sample", "goal");
    std::printf ("%s\n", std::string (92, '-').c_str());

    Measurement staticBells;
    std::vector<std::string> notes;

    for (size_t c = 0; c < configurations.size(); ++c)
    {
        const auto& configuration = configurations[c];
        const auto label = std::to_string (c + 1);
        if (! selected (label))
            continue;

        auto processor = std::make_unique<WellenbildmeisterProcessor>();
        applyBandSettings (*processor, configuration.bands);
        processor->prepareToPlay (sampleRate, blockSize);

        juce::MidiBuffer midi;
        const auto m = measure (noise, numBlocks, options.runs, [&processor, &midi] (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); });

        if (c == 1)
            staticBells = m;

        printRow (label.c_str(), configuration.name, m, describeGoal (m.realTimeFactor(), configuration.realTimeGoal));

        if (configuration.showDynamicGains)
            notes.push_back ("dynamic gain ranges of configuration " + label + " (dB):"
                             + describeDynamicGains (*processor, noise));

        processor->releaseResources();
    }

    if (selected ("R"))
    {
        ReferenceBells reference (configurations[1].bands);
        const auto referenceMeasurement = measure (noise, numBlocks, options.runs, [&reference] (juce::AudioBuffer<float>& buffer) { reference.process (buffer); });
        printRow ("R", "JUCE IIR peak biquads, 8 per channel", referenceMeasurement, "");
        std::printf ("%s\n", std::string (92, '-').c_str());

        if (selected ("2"))
        {
            const auto ratio = staticBells.cpuSecondsPerRun / referenceMeasurement.cpuSecondsPerRun;
            std::printf ("configuration 2 time / reference time: %.2f   goal <= %.2f  %s\n", ratio,
                         staticBellsToReferenceGoal, ratio <= staticBellsToReferenceGoal ? "met" : "NOT MET");
        }
    }

    for (const auto& note : notes)
        std::printf ("%s\n", note.c_str());

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (wantsPeerMethod (argc, argv))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return runPeerMethod (argc, argv);
    }

    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [seconds of audio per run, default %.0f] [runs, default %d] [only: 1..5 or R]\n",
                      argv[0], defaultSeconds, defaultRuns);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        return runBenchmark (options);
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}
