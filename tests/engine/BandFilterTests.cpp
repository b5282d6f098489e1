/*
 * Checks designBandFilter and its helpers against closed-form expectations. Single-stage gain,
 * notch and band-pass designs are compared with their analogue prototypes, and low and high cuts
 * with Butterworth magnitudes. The file also covers the stage layout per slope, clamping of
 * out-of-range inputs and pass-through for unknown types. cascadeResponse is checked against the
 * DFT of the running cascade's impulse response, so the curve it returns must be what
 * processCascade does. The last test redesigns in place over an earlier cascade and compares bit
 * patterns with a fresh design.
 */
#include "BandFilter.h"
#include "Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double butterworthQ = 0.70710678;

// Defaults are a Butterworth Q and slope index 3; gain is not part of the snapshot and goes to the
// design separately.
BandSnapshot makeBand (FilterType type, float freq, float q = 0.70710678f, int slope = 3)
{
    BandSnapshot band;
    band.active = true;
    band.type = (int) type;
    band.freq = freq;
    band.q = q;
    band.slope = slope;
    return band;
}

double toDb (std::complex<double> h)
{
    // The floor keeps an exact zero, such as a notch at its own frequency, at a finite -6000 dB
    // instead of -inf in messages.
    return 20.0 * std::log10 (std::max (std::abs (h), 1e-300));
}

std::string describe (const BandSnapshot& band, float gainDb, double sampleRate)
{
    return "type " + std::to_string (band.type) + ", freq " + std::to_string (band.freq) + " Hz, gain "
           + std::to_string (gainDb) + " dB, q " + std::to_string (band.q) + ", slope " + std::to_string (band.slope)
           + ", fs " + std::to_string (sampleRate);
}

// Impulse response of the running cascade from fresh state, cut where it has died away.
// Its DFT at any frequency is then the running filter's true response.
std::vector<double> impulseResponse (const FilterCascade& cascade)
{
    // 2^18 samples leave room for slowly decaying designs; callers then require the trimmed length
    // to be under half that, which shows the tail really died away.
    constexpr size_t length = 1 << 18;
    std::vector<double> h (length);
    std::array<SvfState, FilterCascade::maxStages> states {};

    for (size_t n = 0; n < length; ++n)
        h[n] = processCascade (cascade, states.data(), n == 0 ? 1.0 : 0.0);

    auto end = length;
    // Trailing samples below 1e-18 are dropped; a response that is tiny everywhere trims to empty.
    while (end > 0 && std::abs (h[end - 1]) < 1e-18)
        --end;

    h.resize (end);
    return h;
}

std::complex<double> dft (const std::vector<double>& h, double frequencyHz, double sampleRate)
{
    std::complex<double> sum {};
    // Evaluated directly at one frequency rather than on an FFT grid, so any probe frequency can
    // be checked.
    const auto w = 2.0 * pi * frequencyHz / sampleRate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * (double) n);
    return sum;
}

// The ASSERT on the stage count leaves this helper before it indexes stages the shorter design
// lacks; EXPECT_DOUBLE_EQ allows a few units in the last place.
void expectSameCascade (const FilterCascade& expected, const FilterCascade& actual)
{
    ASSERT_EQ (expected.numStages, actual.numStages);
    for (int i = 0; i < expected.numStages; ++i)
    {
        SCOPED_TRACE ("stage " + std::to_string (i));
        const auto& e = expected.stages[(size_t) i];
        const auto& a = actual.stages[(size_t) i];
        EXPECT_EQ (e.onePole, a.onePole);
        EXPECT_EQ (e.highPass, a.highPass);
        EXPECT_DOUBLE_EQ (e.g, a.g);
        EXPECT_DOUBLE_EQ (e.k, a.k);
        EXPECT_DOUBLE_EQ (e.m0, a.m0);
        EXPECT_DOUBLE_EQ (e.m1, a.m1);
        EXPECT_DOUBLE_EQ (e.m2, a.m2);
        EXPECT_DOUBLE_EQ (e.a1, a.a1);
        EXPECT_DOUBLE_EQ (e.a2, a.a2);
        EXPECT_DOUBLE_EQ (e.a3, a.a3);
        EXPECT_DOUBLE_EQ (e.onePoleGain, a.onePoleGain);
    }
}
} // namespace

TEST (BandFilter, GainFiltersHitTheirDesignGains)
{
    constexpr double fs = 48000.0;
    // Just under Nyquist, where the prewarping tangent is still finite; the shelves only approach
    // their plateau there, hence the wider 0.01 dB tolerance.
    constexpr double nyquistProbe = 0.4999 * fs;

    struct Case
    {
        const char* name;
        FilterType type;
        float freq, gainDb, q;
        double probeHz, expectedDb, toleranceDb;
    };

    // A shelf at its own frequency sits at half its gain in dB. With A = 10^(gain/40), the
    // prototype's magnitude at s = j is A, so the level is 20*log10(A) = gain/2: +9 gives 4.5 and
    // -15 gives -7.5.
    const Case cases[] = {
        { "bell +6 at its frequency", FilterType::bell, 1000.0f, 6.0f, 1.0f, 1000.0, 6.0, 1e-9 },
        { "bell -12 at its frequency", FilterType::bell, 250.0f, -12.0f, 4.0f, 250.0, -12.0, 1e-9 },
        { "low shelf +9 at DC", FilterType::lowShelf, 1000.0f, 9.0f, 0.70710678f, 0.0, 9.0, 1e-9 },
        { "low shelf +9 at its frequency", FilterType::lowShelf, 1000.0f, 9.0f, 0.70710678f, 1000.0, 4.5, 1e-9 },
        { "low shelf +9 towards Nyquist", FilterType::lowShelf, 1000.0f, 9.0f, 0.70710678f, nyquistProbe, 0.0, 0.01 },
        { "low shelf -15 at DC", FilterType::lowShelf, 300.0f, -15.0f, 2.0f, 0.0, -15.0, 1e-9 },
        { "low shelf -15 at its frequency", FilterType::lowShelf, 300.0f, -15.0f, 2.0f, 300.0, -7.5, 1e-9 },
        { "high shelf +9 at DC", FilterType::highShelf, 1000.0f, 9.0f, 0.70710678f, 0.0, 0.0, 1e-9 },
        { "high shelf +9 at its frequency", FilterType::highShelf, 1000.0f, 9.0f, 0.70710678f, 1000.0, 4.5, 1e-9 },
        { "high shelf +9 towards Nyquist", FilterType::highShelf, 1000.0f, 9.0f, 0.70710678f, nyquistProbe, 9.0, 0.01 },
        { "high shelf -15 at its frequency", FilterType::highShelf, 5000.0f, -15.0f, 2.0f, 5000.0, -7.5, 1e-9 },
        { "band-pass at its frequency", FilterType::bandPass, 2000.0f, 0.0f, 3.0f, 2000.0, 0.0, 1e-9 },
        { "band-pass ignores gain", FilterType::bandPass, 2000.0f, 12.0f, 3.0f, 2000.0, 0.0, 1e-9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto cascade = designBandFilter (makeBand (c.type, c.freq, c.q), c.gainDb, fs);
        // Every gain, notch and band-pass type is a single two-pole stage.
        ASSERT_EQ (cascade.numStages, 1);
        EXPECT_NEAR (toDb (cascadeResponse (cascade, c.probeHz, fs)), c.expectedDb, c.toleranceDb);
    }

    // The notch has no output at all at its frequency, whatever its Q.
    for (const auto q : { 0.3f, 0.70710678f, 10.0f })
    {
        SCOPED_TRACE ("notch q " + std::to_string (q));
        const auto cascade = designBandFilter (makeBand (FilterType::notch, 1500.0f, q), 0.0f, fs);
        // The notch must be below 1e-12 at its own frequency, while 10 Hz, far below it, is within
        // 0.01 dB of unity.
        EXPECT_LT (std::abs (cascadeResponse (cascade, 1500.0, fs)), 1e-12);
        EXPECT_NEAR (toDb (cascadeResponse (cascade, 10.0, fs)), 0.0, 0.01);
    }
}

// Away from the points above, the whole curve of every single-stage type is its analogue
// prototype (the familiar peaking, shelving, notch and band-pass forms) at the prewarped frequency.
TEST (BandFilter, SingleStageTypesFollowTheirPrototypes)
{
    constexpr double fs = 48000.0;
    using Complex = std::complex<double>;

    for (const auto type : { FilterType::bell, FilterType::lowShelf, FilterType::highShelf, FilterType::notch, FilterType::bandPass })
    {
        for (const auto gainDb : { -18.0f, 7.5f })
        {
            for (const auto q : { 0.4f, 3.0f })
            {
                const auto band = makeBand (type, 2000.0f, q);
                SCOPED_TRACE (describe (band, gainDb, fs));

                const auto cascade = designBandFilter (band, gainDb, fs);
                // A is the square root of the linear gain, as the prototypes expect: -18 dB gives
                // A = 10^-0.45, about 0.355.
                const auto a = std::pow (10.0, gainDb / 40.0);
                const auto sqrtA = std::sqrt (a);
                const auto qd = (double) q;
                const auto g0 = std::tan (pi * 2000.0 / fs);

                for (const auto probe : { 30.0, 700.0, 1500.0, 2600.0, 6000.0, 20000.0 })
                {
                    // Bilinear mapping prewarped at 2000 Hz: s is j times the ratio of the probe's
                    // tangent to the centre's, so the design frequency lands exactly at s = j.
                    const Complex s { 0.0, std::tan (pi * probe / fs) / g0 };
                    Complex expected;
                    switch (type)
                    {
                        case FilterType::bell: expected = (s * s + s * a / qd + 1.0) / (s * s + s / (qd * a) + 1.0); break;
                        case FilterType::lowShelf: expected = a * (s * s + s * sqrtA / qd + a) / (a * s * s + s * sqrtA / qd + 1.0); break;
                        case FilterType::highShelf: expected = a * (a * s * s + s * sqrtA / qd + 1.0) / (s * s + s * sqrtA / qd + a); break;
                        case FilterType::notch: expected = (s * s + 1.0) / (s * s + s / qd + 1.0); break;
                        case FilterType::bandPass: expected = (s / qd) / (s * s + s / qd + 1.0); break;
                        // The cuts are not in the type list; these labels only complete the
                        // switch.
                        case FilterType::lowCut:
                        case FilterType::highCut: break;
                    }

                    const auto actual = cascadeResponse (cascade, probe, fs);
                    // A relative tolerance with a small absolute floor, for probes where the
                    // expected value is near zero, such as the notch.
                    EXPECT_LE (std::abs (actual - expected), 1e-9 * std::abs (expected) + 1e-12)
                        << "at " << probe << " Hz: expected " << toDb (expected) << " dB, got " << toDb (actual) << " dB";
                }
            }
        }
    }
}

TEST (BandFilter, BellAtZeroDecibelsPassesTheSignalUnchanged)
{
    const auto cascade = designBandFilter (makeBand (FilterType::bell, 800.0f, 3.0f), 0.0f, 48000.0);
    ASSERT_EQ (cascade.numStages, 1);
    // With m1 exactly 0, each sample must come back bit for bit, which is why the loop uses
    // ASSERT_EQ and no tolerance.
    EXPECT_EQ (cascade.stages[0].m1, 0.0);

    std::array<SvfState, FilterCascade::maxStages> states {};
    for (int n = 0; n < 2000; ++n)
    {
        // Two sines and an impulse drive both integrators, so any leftover contribution from the
        // state would change the output.
        const auto x = std::sin (0.37 * n) + 0.5 * std::sin (0.011 * n) + (n == 0 ? 1.0 : 0.0);
        ASSERT_EQ (processCascade (cascade, states.data(), x), x) << "sample " << n;
    }
}

TEST (BandFilter, CutsAreButterworthAtReferenceQAndPeakAtHigherQ)
{
    constexpr double fs = 48000.0;
    constexpr float f0 = 1000.0f;
    const auto g0 = std::tan (pi * f0 / fs);

    for (const auto type : { FilterType::lowCut, FilterType::highCut })
    {
        const auto isLowCut = type == FilterType::lowCut;

        for (int slope = 0; slope < numSlopes; ++slope)
        {
            const auto order = slopeDbPerOctave[(size_t) slope] / 6;
            SCOPED_TRACE (std::string (isLowCut ? "low cut " : "high cut ") + std::to_string (slopeDbPerOctave[(size_t) slope]) + " dB/Okt");

            const auto reference = designBandFilter (makeBand (type, f0, 0.70710678f, slope), 0.0f, fs);
            // At Butterworth Q every order sits at -3.0103 dB at its cutoff, the half-power point
            // 10*log10(1/2).
            EXPECT_NEAR (toDb (cascadeResponse (reference, f0, fs)), -3.0103, 1e-4);

            // Maximally flat: |H|^2 = 1 / (1 + W^-2N) for the high-pass, 1 / (1 + W^2N) for the low-pass,
            // with W the prewarped frequency ratio.
            for (const auto probe : { 30.0, 250.0, 700.0, 1400.0, 4000.0, 16000.0 })
            {
                const auto w = std::tan (pi * probe / fs) / g0;
                // order is dB per octave divided by 6, and w2n is the prewarped ratio raised to
                // 2N.
                const auto w2n = std::pow (w, 2 * order);
                const auto expectedDb = -10.0 * std::log10 (1.0 + (isLowCut ? 1.0 / w2n : w2n));
                EXPECT_NEAR (toDb (cascadeResponse (reference, probe, fs)), expectedDb, 1e-4) << "at " << probe << " Hz";
            }

            const auto peaked = designBandFilter (makeBand (type, f0, 2.0f, slope), 0.0f, fs);
            // A one-pole design ignores Q and stays at -3.0103 dB. For higher orders, Q 2 scales
            // the last stage's Q by 2 / 0.70710678, lifting -3.0103 dB by 20*log10(2.8284), about
            // 9.0309, to 6.0206 dB.
            const auto expectedPeakDb = order == 1 ? -3.0103 : 6.0206;
            EXPECT_NEAR (toDb (cascadeResponse (peaked, f0, fs)), expectedPeakDb, 1e-4);

            // Order 1 must give the same coefficients for any Q from 0.1 to 30.
            if (order == 1)
            {
                for (const auto q : { 0.1f, 2.0f, 30.0f })
                    expectSameCascade (reference, designBandFilter (makeBand (type, f0, q, slope), 0.0f, fs));
            }
        }
    }
}

TEST (BandFilter, CutStageLayoutPerSlope)
{
    // Stage counts for slope indices 0 to 5 equal (order + 1) / 2 in integer division, and only an
    // odd order gets a one-pole first stage.
    const int expectedStages[] = { 1, 1, 2, 2, 3, 4 };

    for (const auto type : { FilterType::lowCut, FilterType::highCut })
    {
        for (int slope = 0; slope < numSlopes; ++slope)
        {
            SCOPED_TRACE ("type " + std::to_string ((int) type) + ", slope index " + std::to_string (slope));
            const auto cascade = designBandFilter (makeBand (type, 1000.0f, 0.70710678f, slope), 0.0f, 48000.0);
            ASSERT_EQ (cascade.numStages, expectedStages[slope]);

            const auto order = slopeDbPerOctave[(size_t) slope] / 6;
            for (int i = 0; i < cascade.numStages; ++i)
                EXPECT_EQ (cascade.stages[(size_t) i].onePole, i == 0 && order % 2 == 1) << "stage " << i;

            if (order % 2 == 1)
            {
                // The one-pole stage of an odd order is a high-pass for a low cut and a low-pass
                // for a high cut.
                EXPECT_EQ (cascade.stages[0].highPass, type == FilterType::lowCut);
            }

            // The band's Q reshapes the last, highest-Q stage only.
            const auto sharper = designBandFilter (makeBand (type, 1000.0f, 2.0f, slope), 0.0f, 48000.0);
            ASSERT_EQ (sharper.numStages, cascade.numStages);
            // Earlier stages keep their damping whatever the band's Q.
            for (int i = 0; i < cascade.numStages - 1; ++i)
                EXPECT_DOUBLE_EQ (sharper.stages[(size_t) i].k, cascade.stages[(size_t) i].k) << "stage " << i;
            if (order > 1)
            {
                const auto last = (size_t) cascade.numStages - 1;
                // k is the inverse of Q, so raising the band's Q from 0.70710678 to 2 divides the
                // last stage's k by 2 / butterworthQ, about 2.8284.
                EXPECT_NEAR (cascade.stages[last].k / sharper.stages[last].k, 2.0 / butterworthQ, 1e-6);
            }
        }
    }
}

TEST (BandFilter, OutOfRangeInputsAreClamped)
{
    struct Case
    {
        const char* name;
        BandSnapshot band;
        BandSnapshot equivalent;
        double sampleRate;
    };

    // Slope indices clamp to 0..5, frequencies to 10 Hz through 0.49 of the rate (23520 Hz at 48
    // kHz, 21609 Hz at 44.1 kHz) and Q to 0.025..40; each pair must design identically.
    const Case cases[] = {
        { "slope -1 is 6 dB/Okt", makeBand (FilterType::lowCut, 500.0f, 2.0f, -1), makeBand (FilterType::lowCut, 500.0f, 2.0f, 0), 48000.0 },
        { "slope 9 is 48 dB/Okt", makeBand (FilterType::highCut, 500.0f, 2.0f, 9), makeBand (FilterType::highCut, 500.0f, 2.0f, 5), 48000.0 },
        { "5 Hz is 10 Hz", makeBand (FilterType::bell, 5.0f, 1.0f), makeBand (FilterType::bell, 10.0f, 1.0f), 48000.0 },
        { "30 kHz at 48 kHz is 23520 Hz", makeBand (FilterType::highShelf, 30000.0f, 1.0f), makeBand (FilterType::highShelf, 23520.0f, 1.0f), 48000.0 },
        { "30 kHz at 44.1 kHz is 21609 Hz", makeBand (FilterType::lowCut, 30000.0f, 1.0f, 3), makeBand (FilterType::lowCut, 21609.0f, 1.0f, 3), 44100.0 },
        { "q 100 is 40", makeBand (FilterType::bandPass, 1000.0f, 100.0f), makeBand (FilterType::bandPass, 1000.0f, 40.0f), 48000.0 },
        { "q 100 is 40 on the last cut stage", makeBand (FilterType::lowCut, 1000.0f, 100.0f, 5), makeBand (FilterType::lowCut, 1000.0f, 40.0f, 5), 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectSameCascade (designBandFilter (c.equivalent, 6.0f, c.sampleRate), designBandFilter (c.band, 6.0f, c.sampleRate));
    }

    // The bounds themselves, seen in the damping (0.025 has no exact float to compare a design with).
    EXPECT_DOUBLE_EQ (designBandFilter (makeBand (FilterType::notch, 1000.0f, 0.01f), 0.0f, 48000.0).stages[0].k, 1.0 / 0.025);
    EXPECT_DOUBLE_EQ (designBandFilter (makeBand (FilterType::notch, 1000.0f, 100.0f), 0.0f, 48000.0).stages[0].k, 1.0 / 40.0);

    // The clamped design frequencies land exactly where the filters put their integrator gain.
    EXPECT_DOUBLE_EQ (designBandFilter (makeBand (FilterType::bell, 5.0f), 3.0f, 48000.0).stages[0].g, std::tan (pi * 10.0 / 48000.0));
    EXPECT_DOUBLE_EQ (designBandFilter (makeBand (FilterType::notch, 30000.0f), 0.0f, 48000.0).stages[0].g, std::tan (pi * 23520.0 / 48000.0));
}

TEST (BandFilter, UnknownTypeAndEmptyCascadePassThrough)
{
    // Type values outside the known ones give an empty cascade: a response of exactly 1, and
    // samples returned unchanged, down to 1e-30.
    for (const auto type : { -1, 7, 100 })
    {
        SCOPED_TRACE ("type " + std::to_string (type));
        auto band = makeBand (FilterType::bell, 1000.0f, 1.0f);
        band.type = type;
        const auto cascade = designBandFilter (band, 12.0f, 48000.0);
        EXPECT_EQ (cascade.numStages, 0);

        for (const auto probe : { 0.0, 1000.0, 24000.0 })
            EXPECT_EQ (cascadeResponse (cascade, probe, 48000.0), std::complex<double> (1.0, 0.0));

        std::array<SvfState, FilterCascade::maxStages> states {};
        for (const auto x : { 0.0, 1.0, -0.25, 1e-30, 3.5 })
            EXPECT_EQ (processCascade (cascade, states.data(), x), x);
    }
}

TEST (BandFilter, ResponseAboveTheBoundEqualsTheBound)
{
    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& band : { makeBand (FilterType::highShelf, 20000.0f, 0.5f), makeBand (FilterType::highCut, 15000.0f, 3.0f, 4),
                                  makeBand (FilterType::bell, 18000.0f, 2.0f) })
        {
            SCOPED_TRACE ("type " + std::to_string (band.type) + " at fs " + std::to_string (fs));
            const auto cascade = designBandFilter (band, -9.0f, fs);
            // Probes at and above Nyquist, up to ten times the rate, must return exactly the value
            // at 0.4999 fs.
            const auto atBound = cascadeResponse (cascade, 0.4999 * fs, fs);
            for (const auto probe : { 0.5 * fs, 0.75 * fs, fs, 10.0 * fs })
                EXPECT_EQ (cascadeResponse (cascade, probe, fs), atBound) << "at " << probe << " Hz";
        }
    }
}

TEST (BandFilter, OnePoleStageLeavesSecondIntegratorAlone)
{
    for (const auto type : { FilterType::lowCut, FilterType::highCut })
    {
        const auto cascade = designBandFilter (makeBand (type, 700.0f, 0.70710678f, 2), 0.0f, 48000.0);
        ASSERT_TRUE (cascade.stages[0].onePole);

        // s2 is preset so the check can tell whether the one-pole stage touches it; the constant
        // +1 in the input keeps s1 moving away from zero.
        SvfState state { 0.0, 0.123 };
        for (int n = 0; n < 64; ++n)
            processSvfStage (state, cascade.stages[0], std::sin (0.3 * n) + 1.0);

        EXPECT_NE (state.s1, 0.0);
        EXPECT_EQ (state.s2, 0.123);
    }
}

// The editor draws cascadeResponse, so it has to be the response of the filter that runs.
TEST (BandFilter, ResponseMatchesTheRunningCascade)
{
    struct Case
    {
        BandSnapshot band;
        float gainDb;
        double sampleRate;
    };

    // Gain types cover two frequencies, both gain signs and two Qs; cuts cover every slope with Q
    // below, at and above Butterworth; notch and band-pass get two Qs each.
    std::vector<Case> cases;
    for (const auto type : { FilterType::bell, FilterType::lowShelf, FilterType::highShelf })
        for (const auto freq : { 250.0f, 3000.0f })
            for (const auto gainDb : { 6.0f, -12.0f })
                for (const auto q : { 0.5f, 2.5f })
                    cases.push_back ({ makeBand (type, freq, q), gainDb, 48000.0 });

    for (const auto type : { FilterType::lowCut, FilterType::highCut })
        for (int slope = 0; slope < numSlopes; ++slope)
            for (const auto q : { 0.3f, 0.70710678f, 2.0f })
                cases.push_back ({ makeBand (type, 1000.0f, q, slope), 0.0f, 48000.0 });

    for (const auto type : { FilterType::notch, FilterType::bandPass })
        for (const auto q : { 0.70710678f, 4.0f })
            cases.push_back ({ makeBand (type, 1200.0f, q), 0.0f, 48000.0 });

    // Near the top of the band, where the prewarping and the shelf scaling of g matter most.
    cases.push_back ({ makeBand (FilterType::highShelf, 30000.0f, 1.0f), 15.0f, 44100.0 });
    cases.push_back ({ makeBand (FilterType::lowShelf, 18000.0f, 0.7f), -20.0f, 44100.0 });
    cases.push_back ({ makeBand (FilterType::bell, 20000.0f, 8.0f), 18.0f, 44100.0 });
    cases.push_back ({ makeBand (FilterType::highCut, 16000.0f, 1.5f, 4), 0.0f, 44100.0 });
    cases.push_back ({ makeBand (FilterType::lowCut, 300.0f, 1.2f, 2), 0.0f, 96000.0 });

    for (const auto& c : cases)
    {
        const auto fs = c.sampleRate;
        SCOPED_TRACE (describe (c.band, c.gainDb, fs));

        const auto cascade = designBandFilter (c.band, c.gainDb, fs);
        const auto h = impulseResponse (cascade);
        // A tail of 2^17 samples or more would mean the filter had not settled, and the truncated
        // DFT would no longer equal the response.
        ASSERT_LT (h.size(), size_t (1) << 17) << "impulse response too long to measure";

        const auto f0 = (double) c.band.freq;
        for (const auto probe : { 20.0, 0.5 * f0, f0, 1.3 * f0, 2.0 * f0, 1000.0, 9000.0, 19000.0, 0.4999 * fs })
        {
            // Above Nyquist the sampled signal aliases while the response holds at the bound.
            if (probe > 0.4999 * fs)
                continue;

            const auto predicted = cascadeResponse (cascade, probe, fs);
            const auto measured = dft (h, probe, fs);
            // Compared as complex values, so phase must match as well as magnitude.
            EXPECT_LE (std::abs (measured - predicted), 1e-7 * std::abs (predicted) + 1e-10)
                << "at " << probe << " Hz: predicted " << toDb (predicted) << " dB, " << std::arg (predicted)
                << " rad; measured " << toDb (measured) << " dB, " << std::arg (measured) << " rad";
        }
    }
}

// A design written over an earlier one, deeper or shallower, equals a fresh design bit for bit,
// down to the stages it leaves unused.
TEST (BandFilter, RedesignOverAnEarlierDesignEqualsAFreshOne)
{
    // Every design in a case shares one prewarped g, so any difference comes from the in-place
    // redesign alone.
    const auto g = warpFrequency (1000.0, 48000.0);
    const struct
    {
        BandSnapshot earlier, next;
        float earlierGain, nextGain;
    } cases[] { { makeBand (FilterType::lowCut, 200.0f, 0.7f, 5), makeBand (FilterType::bell, 1000.0f, 2.0f), 0.0f, -4.5f },
                { makeBand (FilterType::highCut, 200.0f, 0.7f, 2), makeBand (FilterType::lowCut, 900.0f, 1.3f, 0), 0.0f, 0.0f },
                { makeBand (FilterType::bell, 500.0f, 1.0f), makeBand (FilterType::highCut, 3000.0f, 0.7f, 5), 3.0f, 0.0f },
                { makeBand (FilterType::bell, 500.0f, 1.0f), makeBand (FilterType::bell, 500.0f, 1.0f), 3.0f, 2.5f } };

    for (const auto& c : cases)
    {
        // The second call writes into cascade in place; the cases go from deep to shallow, across
        // types, from shallow to deep, and to the same band with a new gain.
        auto cascade = designBandFilterWarped (c.earlier, c.earlierGain, g);
        designBandFilterWarped (cascade, c.next, c.nextGain, g);
        const auto fresh = designBandFilterWarped (c.next, c.nextGain, g);

        SCOPED_TRACE (describe (c.earlier, c.earlierGain, 48000.0) + " -> " + describe (c.next, c.nextGain, 48000.0));
        EXPECT_EQ (cascade.numStages, fresh.numStages);
        for (size_t s = 0; s < (size_t) FilterCascade::maxStages; ++s)
        {
            const auto& a = cascade.stages[s];
            const auto& b = fresh.stages[s];
            const double valuesA[] { a.g, a.k, a.m0, a.m1, a.m2, a.a1, a.a2, a.a3, a.onePoleGain };
            const double valuesB[] { b.g, b.k, b.m0, b.m1, b.m2, b.a1, b.a2, b.a3, b.onePoleGain };
            EXPECT_TRUE (a.onePole == b.onePole && a.highPass == b.highPass) << "stage " << s;
            // memcmp compares bit patterns over all maxStages stages, so a different sign of zero
            // or a stale value left in a stage beyond numStages counts as a difference.
            EXPECT_EQ (std::memcmp (valuesA, valuesB, sizeof (valuesA)), 0) << "stage " << s;
        }
    }
}
