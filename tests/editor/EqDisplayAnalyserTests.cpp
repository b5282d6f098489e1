#include "EqDisplay.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
// The real processor feeding the real queues, and the display at the editor's layout size
// (1026 plot columns), its timer driven by hand.
struct AnalyserFixture
{
    explicit AnalyserFixture (double sampleRate = 48000.0)
    {
        display.setSize (1068, 392);
        if (sampleRate != 0.0)
            prepareAsHost (processor, sampleRate, blockSize);
    }

    // Plays a stereo sine of the given amplitude through the processor, enough to renew the
    // display's whole history.
    void play (double frequency, float amplitude, int numSamples = 8192)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto step = juce::MathConstants<double>::twoPi * frequency / processor.getSampleRate();

        for (int done = 0; done < numSamples; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = amplitude * (float) std::sin (phase);
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
                phase += step;
            }
            processor.processBlock (buffer, midi);
        }
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            display.timerCallback();
    }

    // The column that holds a frequency: column i lies between plot x 1 + i and 2 + i.
    size_t columnOf (double frequency) const { return (size_t) (display.frequencyToX (frequency) - 1.0f); }

    static constexpr int blockSize = 512;
    WellenbildmeisterProcessor processor;
    EqDisplay display { processor };
    double phase = 0.0;
};

void setMode (WellenbildmeisterProcessor& processor, AnalyserMode mode)
{
    setPlain (processor, "analyzer", (float) mode);
}

// Pushes a short burst into both queues, as the engine does in the modes that show spectra.
void fillBothQueues (WellenbildmeisterProcessor& processor)
{
    const std::vector<float> samples (600, 0.25f);
    pushToAnalyserFifo (processor.preAnalyserFifo, samples.data(), nullptr, (int) samples.size());
    pushToAnalyserFifo (processor.postAnalyserFifo, samples.data(), nullptr, (int) samples.size());
}

// A sine that does not sit on a bin reads low: 1 kHz lies a third of a bin above bin 85 at
// 48 kHz and its column interpolates between bins 85 and 86 (-1.7 dB); the 2 kHz column takes
// the louder of bins 169 and 170, the sine lying two thirds above 170 (-2.6 dB).
constexpr float scallopingDb = 3.0f;
} // namespace

TEST (EqDisplayAnalyser, FullScaleSineReadsZeroDecibelsPlusTheTilt)
{
    const struct
    {
        double frequency;
        float tiltDb;
    } cases[] = { { 1000.0, 0.0f }, { 2000.0, 4.5f }, { 500.0, -4.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        AnalyserFixture f;
        f.play (c.frequency, 1.0f);
        f.tick (20);

        for (const auto* spectrum : { &f.display.preSpectrum, &f.display.postSpectrum })
        {
            ASSERT_EQ (spectrum->size(), 1026u);
            const auto level = (*spectrum)[f.columnOf (c.frequency)];
            EXPECT_LE (level, c.tiltDb + 0.1f);
            EXPECT_GE (level, c.tiltDb - scallopingDb);

            // A peak, not a plateau: two octaves away the sine is more than 60 dB down.
            EXPECT_LT ((*spectrum)[f.columnOf (c.frequency / 4.0)], level - 60.0f);
            EXPECT_LT ((*spectrum)[f.columnOf (c.frequency * 4.0)], level - 60.0f);
        }
    }

    // Between the displays' columns nothing is lost: the loudest column of a 1 kHz sine reads
    // within the scalloping of 0 dB, whichever column it is.
    AnalyserFixture f;
    f.play (1000.0, 1.0f);
    f.tick (20);
    const auto loudest = *std::max_element (f.display.postSpectrum.begin(), f.display.postSpectrum.end());
    EXPECT_NEAR (loudest, 0.0f, scallopingDb);
}

TEST (EqDisplayAnalyser, ModeDecidesWhichSpectraAreKeptButBothQueuesAreDrained)
{
    const struct
    {
        AnalyserMode mode;
        bool pre, post;
    } cases[] = { { AnalyserMode::off, false, false },
                  { AnalyserMode::pre, true, false },
                  { AnalyserMode::post, false, true },
                  { AnalyserMode::both, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.mode);
        AnalyserFixture f;
        f.play (1000.0, 1.0f);
        f.tick();
        ASSERT_FALSE (f.display.preSpectrum.empty());
        ASSERT_FALSE (f.display.postSpectrum.empty());

        setMode (f.processor, c.mode);
        fillBothQueues (f.processor);
        f.tick();

        EXPECT_EQ (f.processor.preAnalyserFifo.fifo.getNumReady(), 0);
        EXPECT_EQ (f.processor.postAnalyserFifo.fifo.getNumReady(), 0);
        EXPECT_FLOAT_EQ (f.display.preHistory.back(), 0.25f);
        EXPECT_FLOAT_EQ (f.display.postHistory.back(), 0.25f);
        EXPECT_EQ (f.display.preSpectrum.size(), c.pre ? 1026u : 0u);
        EXPECT_EQ (f.display.postSpectrum.size(), c.post ? 1026u : 0u);
    }
}

TEST (EqDisplayAnalyser, HiddenSpectrumComesBackFromTheFloor)
{
    AnalyserFixture f;
    f.play (1000.0, 1.0f);
    f.tick (20);
    const auto column = f.columnOf (1000.0);
    const auto settled = f.display.postSpectrum[column];

    setMode (f.processor, AnalyserMode::pre);
    f.tick();
    EXPECT_TRUE (f.display.postSpectrum.empty());
    EXPECT_FLOAT_EQ (f.display.preSpectrum[column], settled) << "the shown one is untouched";

    setMode (f.processor, AnalyserMode::both);
    f.tick();
    ASSERT_EQ (f.display.postSpectrum.size(), 1026u);
    EXPECT_NEAR (f.display.postSpectrum[column], -200.0f + 0.7f * (settled + 200.0f), 0.01f);
    f.tick();
    EXPECT_NEAR (f.display.postSpectrum[column], settled - 0.09f * (settled + 200.0f), 0.01f);
}

TEST (EqDisplayAnalyser, LevelsRiseQuicklyAndFallByOnePointSixDecibelsPerTick)
{
    const auto thirtyDb = (float) std::pow (10.0, -1.5);

    // Fall: from a settled full-scale sine to one 30 dB quieter takes 19 ticks.
    {
        AnalyserFixture f;
        f.play (1000.0, 1.0f);
        f.tick (40);
        const auto column = f.columnOf (1000.0);
        const auto loud = f.display.postSpectrum[column];

        f.play (1000.0, thirtyDb);
        for (int tick = 1; tick <= 18; ++tick)
        {
            f.tick();
            EXPECT_NEAR (f.display.postSpectrum[column], loud - 1.6f * (float) tick, 0.01f) << tick;
        }
        f.tick();
        EXPECT_NEAR (f.display.postSpectrum[column], loud - 30.0f, 0.01f) << "tick 19";
        f.tick();
        EXPECT_NEAR (f.display.postSpectrum[column], loud - 30.0f, 0.01f) << "and there it stays";
    }

    // Rise: 30 dB up is within 1 dB after three ticks, not after two.
    {
        AnalyserFixture f;
        f.play (1000.0, thirtyDb);
        f.tick (40);
        const auto column = f.columnOf (1000.0);
        const auto quiet = f.display.postSpectrum[column];

        f.play (1000.0, 1.0f);
        f.tick (2);
        EXPECT_LT (f.display.postSpectrum[column], quiet + 29.0f);
        f.tick();
        EXPECT_GT (f.display.postSpectrum[column], quiet + 29.0f);
        EXPECT_LT (f.display.postSpectrum[column], quiet + 30.0f);
    }
}

TEST (EqDisplayAnalyser, WidthChangeStartsTheSpectraAgain)
{
    AnalyserFixture f;
    f.play (1000.0, 1.0f);
    f.tick (20);
    const auto settled = f.display.postSpectrum[f.columnOf (1000.0)];

    f.display.setSize (868, 392); // plot 826 wide
    f.tick();
    ASSERT_EQ (f.display.preSpectrum.size(), 826u);
    ASSERT_EQ (f.display.postSpectrum.size(), 826u);

    // Every column restarted from -200 dB; the sine's column after one tick of rising.
    EXPECT_NEAR (f.display.postSpectrum[f.columnOf (1000.0)], -60.0f + 0.7f * settled, 1.5f);
    for (auto level : f.display.postSpectrum)
        EXPECT_LT (level, -55.0f);

    f.display.setSize (30, 392); // no plot width left: still one column
    f.tick();
    EXPECT_EQ (f.display.postSpectrum.size(), 1u);
}

TEST (EqDisplayAnalyser, SampleRatesSetTheBinsAndTheSilentTop)
{
    // Columns centred above the Nyquist frequency read exactly -200 dB; at 8 kHz the top
    // columns lie far beyond the transform's bins, which must not be read.
    const struct
    {
        double sampleRate; // 0: the processor was never prepared and 48 kHz is assumed
        int displayWidth;
        double nyquist;
    } cases[] = { { 44100.0, 1068, 22050.0 }, { 96000.0, 1068, 48000.0 }, { 0.0, 1068, 24000.0 }, { 8000.0, 1068, 4000.0 }, { 44100.0, 100, 22050.0 }, { 8000.0, 100, 4000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.displayWidth) + " wide");
        AnalyserFixture f (c.sampleRate);
        f.display.setSize (c.displayWidth, 392);

        if (c.sampleRate > 0.0)
        {
            f.play (1000.0, 1.0f);
        }
        else
        {
            // An unprepared processor plays nothing: queue the sine directly, at 48 kHz.
            std::vector<float> sine (8192);
            for (size_t i = 0; i < sine.size(); ++i)
                sine[i] = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / 48000.0);
            pushToAnalyserFifo (f.processor.postAnalyserFifo, sine.data(), nullptr, (int) sine.size());
        }
        f.tick (20);

        const auto& spectrum = f.display.postSpectrum;
        const auto loudest = *std::max_element (spectrum.begin(), spectrum.end());
        EXPECT_NEAR (loudest, 0.0f, c.displayWidth > 500 ? scallopingDb : 8.0f);

        for (size_t i = 0; i < spectrum.size(); ++i)
        {
            const auto centre = (f.display.xToFrequency ((float) (1 + i)) + f.display.xToFrequency ((float) (2 + i))) * 0.5;
            EXPECT_EQ (spectrum[i] == -200.0f, centre > c.nyquist) << "column " << i << ": " << spectrum[i];
        }
    }
}

TEST (EqDisplayAnalyser, SpectraAreDrawnUnderTheCurves)
{
    AnalyserFixture f;
    f.play (1000.0, 1.0f);
    f.tick (20);
    const auto x = (float) f.columnOf (1000.0) + 1.5f;
    const auto peakY = f.display.spectrumDbToY (f.display.postSpectrum[f.columnOf (1000.0)]);

    const auto shown = render (f.display);
    savePicture (shown, "eq-display-spectra.png");
    setMode (f.processor, AnalyserMode::off);
    f.tick();
    const auto hidden = render (f.display);

    // Below the peak the blue post fill lifts the blue channel; above it nothing is drawn.
    const auto below = juce::Point<int> ((int) x, (int) peakY + 12);
    EXPECT_GT (shown.getPixelAt (below.x, below.y).getBlue(), hidden.getPixelAt (below.x, below.y).getBlue() + 40);
    const auto above = juce::Point<int> ((int) x, (int) peakY - 12);
    EXPECT_EQ (shown.getPixelAt (above.x, above.y), hidden.getPixelAt (above.x, above.y));
}

TEST (EqDisplayAnalyser, SamplesThatAreNotFiniteLeaveNoColumnStuck)
{
    // A broken input (a neighbour's fault) queues an infinite or NaN sample now and then; once
    // the input is finite again, every column must come back from where it was sent.
    for (const auto bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (juce::String (bad));
        AnalyserFixture f;
        f.play (1000.0, 0.5f);
        f.tick (20);

        std::vector<float> spike (600, 0.25f);
        spike[300] = bad;
        pushToAnalyserFifo (f.processor.preAnalyserFifo, spike.data(), nullptr, (int) spike.size());
        pushToAnalyserFifo (f.processor.postAnalyserFifo, spike.data(), nullptr, (int) spike.size());
        f.tick();

        f.play (1000.0, 0.5f, 16384);
        f.tick (200);
        for (const auto* spectrum : { &f.display.preSpectrum, &f.display.postSpectrum })
            for (size_t i = 0; i < spectrum->size(); ++i)
                ASSERT_TRUE (std::isfinite ((*spectrum)[i]) && (*spectrum)[i] < 20.0f) << "column " << i << ": " << (*spectrum)[i];
    }
}

TEST (EqDisplayAnalyser, RatesTheProcessorCannotRunAtAreShownAtTheRateItRuns)
{
    // The processor runs such a rate as 44.1 kHz: the display's bins and silent top follow.
    for (const auto rate : { -48000.0, std::numeric_limits<double>::infinity(), 1.0e300 })
    {
        SCOPED_TRACE (juce::String (rate));
        AnalyserFixture f (rate);
        std::vector<float> sine (8192);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / 44100.0);
        pushToAnalyserFifo (f.processor.postAnalyserFifo, sine.data(), nullptr, (int) sine.size());
        f.tick (20);

        const auto& spectrum = f.display.postSpectrum;
        EXPECT_NEAR (spectrum[f.columnOf (1000.0)], 0.0f, scallopingDb);
        for (size_t i = 0; i < spectrum.size(); ++i)
        {
            const auto centre = (f.display.xToFrequency ((float) (1 + i)) + f.display.xToFrequency ((float) (2 + i))) * 0.5;
            ASSERT_EQ (spectrum[i] == -200.0f, centre > 22050.0) << "column " << i << ": " << spectrum[i];
        }
    }
}
