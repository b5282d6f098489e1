#pragma once

#include "StateLoadCheck.h"
#include "WellenbildmeisterProcessor.h"
#include "engine/LaneWidths.h"
#include "engine/RealtimeGuard.h"
#include "engine/UnusableSampleRates.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Plays bytes as a session of host calls on fresh processors, one for each lane width this
// machine runs, and looks for what a host must never meet: output that is not finite from a
// block whose input was, lane widths that part, processBlock allocating or locking, or a saved
// state that holds a value that is not a finite number or does not run as saved. Shared by the fuzzer and by the test suite that replays
// its cases.
//
// The bytes, read one operation after the other until they run out (multi-byte numbers little
// endian; a number cut short by the end of the bytes ends the session):
//   op % 7 == 0  set a parameter: index byte (modulo the number of parameters), then a kind
//                byte: below 16 one of specialValues, below 128 (kind - 16) / 111, otherwise
//                the float whose bits are the next four bytes
//   op % 7 == 1  prepare: a rate byte (below 13 one of the usual rates, below 24 one of the
//                unusable ones, otherwise 8 kHz to 384 kHz by the next two bytes), then a
//                two-byte block size (modulo 8192, plus 1)
//   op % 7 == 2  process a block, when prepared: a length byte (below 128 the prepared block
//                size, otherwise two bytes modulo 8193), an input byte (signalKinds), a byte
//                for the level or the seed, and for a bad sample two bytes for its place
//   op % 7 == 3  save the state
//   op % 7 == 4  load the last saved state, if any
//   op % 7 == 5  release resources
//   op % 7 == 6  a layout byte: even stereo, odd mono (released first, as hosts change the
//                layout of an inactive plug-in only)
namespace host_session_check
{
inline const float specialValues[] { std::numeric_limits<float>::quiet_NaN(),
                                     -std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::denorm_min(),
                                     -std::numeric_limits<float>::denorm_min(),
                                     1.0e-40f,
                                     -0.0f,
                                     0.0f,
                                     1.0f,
                                     -1.0f,
                                     2.0f,
                                     0.5f,
                                     0.3f,
                                     1.0e30f,
                                     -1.0e30f };

inline const double usualRates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                                   88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

enum class Signal
{
    silence,
    denormals,
    fullScale, // a square wave at +-1
    noise,
    notANumber, // noise with one NaN
    plusInfinity,
    minusInfinity,
    noiseAndFullScale
};
constexpr int numSignals = 8;

// Enough audio for every kind of trouble, and few enough samples to keep the fuzzer quick.
constexpr int mostSamplesPerSession = 1 << 14;

class Session
{
public:
    Session()
    {
        for (auto width : lane_widths::runnable())
        {
            auto processor = std::make_unique<WellenbildmeisterProcessor>();
            processor->setLaneWidth (width);
            widths.push_back (width);
            processors.push_back (std::move (processor));
        }
    }

    // Empty when nothing is wrong; otherwise what went wrong, and in which operation.
    std::string run (const std::uint8_t* data, std::size_t size)
    {
        position = data;
        end = data + size;

        for (int operation = 0; position < end; ++operation)
        {
            auto fault = step();
            if (! fault.empty())
                return "operation " + std::to_string (operation) + ": " + fault;
        }
        return {};
    }

private:
    bool read (int count, std::uint32_t& value) noexcept
    {
        if (end - position < count)
        {
            position = end;
            return false;
        }

        value = 0;
        for (int i = 0; i < count; ++i)
            value |= (std::uint32_t) *position++ << (8 * i);
        return true;
    }

    std::string step()
    {
        std::uint32_t op = 0;
        if (! read (1, op))
            return {};

        switch (op % 7)
        {
            case 0: return setParameter();
            case 1: return prepare();
            case 2: return processBlock();
            case 3: return save();
            case 4: return load();
            case 5: release(); return {};
            default: return changeLayout();
        }
    }

    std::string setParameter()
    {
        std::uint32_t index = 0, kind = 0;
        if (! read (1, index) || ! read (1, kind))
            return {};

        float value = 0.0f;
        if (kind < 16)
            value = specialValues[kind];
        else if (kind < 128)
            value = (float) (kind - 16) / 111.0f;
        else
        {
            std::uint32_t bits = 0;
            if (! read (4, bits))
                return {};
            std::memcpy (&value, &bits, sizeof (value));
        }

        for (auto& processor : processors)
        {
            auto& parameters = processor->getParameters();
            parameters[(int) (index % (std::uint32_t) parameters.size())]->setValueNotifyingHost (value);
        }
        return {};
    }

    std::string prepare()
    {
        std::uint32_t rateKind = 0, rateBits = 0, sizeBits = 0;
        if (! read (1, rateKind))
            return {};

        double rate = 0.0;
        if (rateKind < std::size (usualRates))
            rate = usualRates[rateKind];
        else if (rateKind < std::size (usualRates) + std::size (unusableSampleRates))
            rate = unusableSampleRates[rateKind - std::size (usualRates)];
        else if (read (2, rateBits))
            rate = 8000.0 + 376000.0 * (double) rateBits / 65535.0;

        if (! read (2, sizeBits))
            return {};

        blockSize = (int) (sizeBits % 8192) + 1;
        for (auto& processor : processors)
        {
            processor->setRateAndBufferSizeDetails (rate, blockSize);
            processor->prepareToPlay (rate, blockSize);
        }
        prepared = true;
        return {};
    }

    void release()
    {
        for (auto& processor : processors)
            processor->releaseResources();
        prepared = false;
    }

    std::string changeLayout()
    {
        std::uint32_t layout = 0;
        if (! read (1, layout))
            return {};

        release();
        const auto set = (layout & 1) != 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (set);
        buses.outputBuses.add (set);
        for (auto& processor : processors)
            if (! processor->setBusesLayout (buses))
                return "the processor refused the layout " + set.getDescription().toStdString();
        return {};
    }

    // The block's input, the same for every processor; returns whether all of it is finite.
    bool fillInput (juce::AudioBuffer<float>& buffer, Signal signal, std::uint32_t level, std::uint32_t badPlace)
    {
        juce::Random random ((juce::int64) level + 1);
        const auto amplitude = (float) (level + 1) / 256.0f;
        const auto numSamples = buffer.getNumSamples();

        const auto period = (int) (level % 64 + 1);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* x = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto square = ((i / period) & 1) != 0 ? 1.0f : -1.0f;
                switch (signal)
                {
                    case Signal::silence: x[i] = 0.0f; break;
                    case Signal::denormals: x[i] = (float) (i % 7 - 3) * 1.0e-41f; break;
                    case Signal::fullScale: x[i] = square; break;
                    case Signal::noiseAndFullScale: x[i] = i % 2 == 0 ? square : amplitude * (2.0f * random.nextFloat() - 1.0f); break;
                    default: x[i] = amplitude * (2.0f * random.nextFloat() - 1.0f); break;
                }
            }
        }

        if (numSamples == 0 || (signal != Signal::notANumber && signal != Signal::plusInfinity && signal != Signal::minusInfinity))
            return true;

        const auto bad = signal == Signal::notANumber     ? std::numeric_limits<float>::quiet_NaN()
                         : signal == Signal::plusInfinity ? std::numeric_limits<float>::infinity()
                                                          : -std::numeric_limits<float>::infinity();
        buffer.setSample ((int) (badPlace >> 15) % buffer.getNumChannels(), (int) (badPlace & 0x7fff) % numSamples, bad);
        return false;
    }

    std::string processBlock()
    {
        std::uint32_t lengthKind = 0, length = 0, signalKind = 0, level = 0, badPlace = 0;
        if (! read (1, lengthKind))
            return {};
        if (lengthKind >= 128 && ! read (2, length))
            return {};
        if (! read (1, signalKind) || ! read (1, level))
            return {};

        const auto signal = (Signal) (signalKind % numSignals);
        if ((signal == Signal::notANumber || signal == Signal::plusInfinity || signal == Signal::minusInfinity) && ! read (2, badPlace))
            return {};
        if (! prepared)
            return {};

        const auto numSamples = lengthKind < 128 ? blockSize : (int) (length % 8193);
        if (samplesSoFar + numSamples > mostSamplesPerSession)
        {
            position = end;
            return {};
        }
        samplesSoFar += numSamples;

        const auto numChannels = processors.front()->getTotalNumInputChannels();
        juce::AudioBuffer<float> input (numChannels, numSamples);
        const auto finiteInput = fillInput (input, signal, level, badPlace);

        std::vector<juce::AudioBuffer<float>> outputs;
        for (size_t w = 0; w < processors.size(); ++w)
        {
            outputs.push_back (input);
            auto& processor = *processors[w];
            const auto counts = realtime_guard::countDuring ([&] { processor.processBlock (outputs.back(), midi); });
            if (counts.allocations > 0 || counts.locks > 0)
                return "processBlock on " + std::string (lane_widths::nameOf (widths[w])) + " lanes made " + std::to_string (counts.allocations)
                       + " allocations and took " + std::to_string (counts.locks) + " locks";
        }

        for (size_t w = 0; w < processors.size(); ++w)
        {
            const auto where = std::string (lane_widths::nameOf (widths[w])) + " lanes, ";
            if (auto fault = compare (outputs[w], outputs.front(), *processors[w], *processors.front()); ! fault.empty())
                return where + "not as on " + lane_widths::nameOf (widths.front()) + " lanes: " + fault;
            // An empty block changes nothing, the last block's output peak included.
            if (finiteInput && numSamples > 0)
                if (auto fault = notFinite (outputs[w], *processors[w]); ! fault.empty())
                    return where + "finite input of " + std::to_string (numSamples) + " samples: " + fault;
        }
        return {};
    }

    // Two processors' outputs bit for bit; NaN matches NaN, whatever its payload.
    static bool same (float a, float b) noexcept
    {
        return sameBits (a, b) || (std::isnan (a) && std::isnan (b));
    }

    static std::string compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, WellenbildmeisterProcessor& processorA,
                                WellenbildmeisterProcessor& processorB)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
        {
            if (sameSamples (a, b, ch))
                continue;

            for (int i = 0; i < a.getNumSamples(); ++i)
                if (! same (a.getSample (ch, i), b.getSample (ch, i)))
                    return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": " + std::to_string (a.getSample (ch, i))
                           + " instead of " + std::to_string (b.getSample (ch, i));
        }

        for (size_t band = 0; band < numBands; ++band)
            if (! same (processorA.bandDynamicGainDb[band].load(), processorB.bandDynamicGainDb[band].load()))
                return "dynamic gain of band " + std::to_string (band + 1);

        if (! same (processorA.outputPeak.load(), processorB.outputPeak.load()))
            return "output peak";
        return {};
    }

    // Quick checks of a whole channel, so that the fuzzer spends its time in the processor.
    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel) noexcept
    {
        return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) == 0;
    }

    static bool allFinite (const float* samples, int numSamples) noexcept
    {
        auto zero = 0.0f; // x * 0 is zero for every finite x and NaN for the others
        for (int i = 0; i < numSamples; ++i)
            zero += samples[i] * 0.0f;
        return zero == 0.0f;
    }

    static std::string notFinite (const juce::AudioBuffer<float>& output, WellenbildmeisterProcessor& processor)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            if (allFinite (output.getReadPointer (ch), output.getNumSamples()))
                continue;

            for (int i = 0; i < output.getNumSamples(); ++i)
                if (! std::isfinite (output.getSample (ch, i)))
                    return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + " is " + std::to_string (output.getSample (ch, i));
        }

        for (size_t band = 0; band < numBands; ++band)
            if (! std::isfinite (processor.bandDynamicGainDb[band].load()))
                return "the dynamic gain of band " + std::to_string (band + 1) + " is not finite";

        if (! std::isfinite (processor.outputPeak.load()))
            return "the output peak is not finite";
        return {};
    }

    // What a processor runs with, as far as its parameters decide it.
    struct Running
    {
        std::array<BandSnapshot, numBands> bands;
        float outputDb = 0.0f;
        int analyserMode = 0;
        int displayScale = 0;
    };

    static Running runningValues (WellenbildmeisterProcessor& processor)
    {
        Running running;
        for (int b = 0; b < numBands; ++b)
            running.bands[(size_t) b] = processor.getBandSnapshot (b);

        // The output gain runs with its default in place of a value that is not finite.
        auto* output = processor.apvts.getParameter ("output");
        const auto outputDb = processor.apvts.getRawParameterValue ("output")->load();
        running.outputDb = std::isfinite (outputDb) ? outputDb : output->convertFrom0to1 (output->getDefaultValue());
        running.analyserMode = processor.readAnalyserMode();
        running.displayScale = processor.readDisplayScale();
        return running;
    }

    static std::string differences (const Running& now, const Running& saved)
    {
        for (size_t b = 0; b < numBands; ++b)
            if (! sameSnapshot (now.bands[b], saved.bands[b]))
                return "band " + std::to_string (b + 1) + " does not run as it did when saved";

        if (! sameBits (now.outputDb, saved.outputDb))
            return "the output gain runs at " + std::to_string (now.outputDb) + " dB, saved at " + std::to_string (saved.outputDb) + " dB";
        if (now.analyserMode != saved.analyserMode || now.displayScale != saved.displayScale)
            return "the analyser mode or the display scale is not as saved";
        return {};
    }

    static std::string stateText (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml != nullptr ? xml->toString().toStdString() : "(no state)";
    }

    std::string save()
    {
        processors.front()->getStateInformation (savedState);
        savedRunning = runningValues (*processors.front());
        hasSaved = true;
        if (auto fault = state_load_check::valueNotFiniteIn (savedState, *processors.front()); ! fault.empty())
            return fault;

        for (size_t w = 1; w < processors.size(); ++w)
        {
            juce::MemoryBlock other;
            processors[w]->getStateInformation (other);
            if (other != savedState)
                return std::string (lane_widths::nameOf (widths[w])) + " lanes' processor saves other bytes";
        }
        return {};
    }

    std::string load()
    {
        if (! hasSaved)
            return {};

        for (size_t w = 0; w < processors.size(); ++w)
        {
            auto& processor = *processors[w];
            processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
            const auto where = std::string ("after loading the saved state (") + lane_widths::nameOf (widths[w]) + " lanes): ";

            if (auto fault = differences (runningValues (processor), savedRunning); ! fault.empty())
                return where + fault;

            juce::MemoryBlock again;
            processor.getStateInformation (again);
            if (again != savedState)
                return where + "it saves other bytes:\n" + stateText (savedState) + "\nthen\n" + stateText (again);
        }
        return {};
    }

    std::vector<LaneWidth> widths;
    std::vector<std::unique_ptr<WellenbildmeisterProcessor>> processors;
    juce::MidiBuffer midi;
    const std::uint8_t* position = nullptr;
    const std::uint8_t* end = nullptr;
    bool prepared = false;
    int blockSize = 0;
    int samplesSoFar = 0;
    juce::MemoryBlock savedState;
    Running savedRunning;
    bool hasSaved = false;
};

// Empty when nothing is wrong; otherwise what went wrong.
inline std::string check (const std::uint8_t* data, std::size_t size)
{
    Session session;
    return session.run (data, size);
}
} // namespace host_session_check
