#pragma once

// The per-sample loops of the detector and filter passes, written once over a register of N
// double lanes. Each instruction set's file includes this header after choosing its target,
// and everything here has internal linkage, so every copy is compiled for its own target only.
// The arithmetic is lane for lane exactly that of the scalar steps in BandFilter.h: vector
// operators round every operation as the scalar ones do, and nothing is fused or reordered.

#include "BandLanes.h"

#include <immintrin.h>

namespace
{
// GCC's vector types of N doubles, the lane masks their comparisons give, and N floats.
template <int N>
struct VectorTypes;

#define WBM_VECTOR_TYPES(n)                                           \
    template <>                                                       \
    struct VectorTypes<n>                                             \
    {                                                                 \
        typedef double Double __attribute__ ((vector_size (8 * n)));  \
        typedef long long Mask __attribute__ ((vector_size (8 * n))); \
        typedef float Float __attribute__ ((vector_size (4 * n)));    \
    };

WBM_VECTOR_TYPES (2)
WBM_VECTOR_TYPES (4)
WBM_VECTOR_TYPES (8)
#undef WBM_VECTOR_TYPES

template <int N>
struct Lanes
{
    using Double = typename VectorTypes<N>::Double;
    using Mask = typename VectorTypes<N>::Mask;
    using Float = typename VectorTypes<N>::Float;

    template <typename Vector, typename T>
    [[gnu::always_inline]] static Vector load (const T* p) noexcept
    {
        Vector v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    template <typename T>
    [[gnu::always_inline]] static Mask mask (const T* p) noexcept
    {
        return load<Mask> (p) != 0;
    }

    [[gnu::always_inline]] static void store (double* p, Double v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

    // Lane i takes lane (i ^ 1): the two channel slots of each band change places.
    [[gnu::always_inline]] static Double swapPairs (Double v) noexcept { return swapPairs (v, std::make_index_sequence<N>()); }

    // Both lanes of a band take slot 0's value.
    [[gnu::always_inline]] static Double slotZero (Double v) noexcept { return slotZero (v, std::make_index_sequence<N>()); }

    template <size_t... I>
    [[gnu::always_inline]] static Double swapPairs (Double v, std::index_sequence<I...>) noexcept
    {
        return __builtin_shufflevector (v, v, (int) (I ^ 1)...);
    }

    template <size_t... I>
    [[gnu::always_inline]] static Double slotZero (Double v, std::index_sequence<I...>) noexcept
    {
        return __builtin_shufflevector (v, v, (int) (I & ~(size_t) 1)...);
    }

    [[gnu::always_inline]] static Mask slotOne() noexcept
    {
        Mask odd;
        for (int i = 0; i < N; ++i)
            odd[i] = (i & 1) != 0 ? -1 : 0;
        return odd;
    }

    // The value as stored between bands: rounded to float and widened again. The compiler widens
    // a converted vector in halves through memory, so each width names its two instructions (the
    // 8-lane ones in their masked form with every lane set: the plain form starts from an
    // undefined register, which GCC 12 warns about).
    [[gnu::always_inline]] static Double roundToFloat (Double v) noexcept
    {
        if constexpr (N == 2)
            return (Double) _mm_cvtps_pd (_mm_cvtpd_ps ((__m128d) v));
        else if constexpr (N == 4)
            return (Double) _mm256_cvtps_pd (_mm256_cvtpd_ps ((__m256d) v));
        else
            return (Double) _mm512_mask_cvtps_pd (_mm512_setzero_pd(), (__mmask8) -1,
                                                  _mm512_mask_cvtpd_ps (_mm256_setzero_ps(), (__mmask8) -1, (__m512d) v));
    }

    [[gnu::always_inline]] static Double abs (Double v) noexcept
    {
        const auto magnitudeBits = Mask {} + 0x7fffffffffffffffll;
        return (Double) ((Mask) v & magnitudeBits);
    }

    // a > b ? a : b in one instruction (b where they are equal or either is NaN).
    [[gnu::always_inline]] static Double max (Double a, Double b) noexcept
    {
        if constexpr (N == 2)
            return (Double) _mm_max_pd ((__m128d) a, (__m128d) b);
        else if constexpr (N == 4)
            return (Double) _mm256_max_pd ((__m256d) a, (__m256d) b);
        else // all lanes through the masked form, which leaves no lane undefined to warn about
            return (Double) _mm512_mask_max_pd ((__m512d) b, (__mmask8) 0xff, (__m512d) a, (__m512d) b);
    }
};

// One band stage's coefficients in registers.
template <typename Double>
struct StageCoefficients
{
    Double a1, a2, a3, m0, m1, m2;
};

// onePoleStep and twoPoleStep of BandFilter.h, operation for operation, compiled here for this
// file's target (a wide vector cannot be passed to a function compiled without it).
template <typename Double>
[[gnu::always_inline]] inline Double onePoleLowPass (Double& s1, Double gain, Double x) noexcept
{
    const Double v = (x - s1) * gain;
    const Double lp = s1 + v;
    s1 = lp + v;
    return lp;
}

template <typename Double>
[[gnu::always_inline]] inline Double twoPoleLanes (Double& s1, Double& s2, const StageCoefficients<Double>& stage, Double x) noexcept
{
    const Double d = x - s2;
    const Double bp = stage.a1 * s1 + stage.a2 * d;
    const Double lp = s2 + stage.a2 * s1 + stage.a3 * d;
    s1 = 2.0 * bp - s1;
    s2 = 2.0 * lp - s2;
    return stage.m0 * x + stage.m1 * bp + stage.m2 * lp;
}

// FullyOn: every lane in flight has NumStages stages and writes its result at a weight of 1, so
// the per-lane selects of stages and results would only ever pick the filtered value.
template <int N, int NumRegisters, int NumStages, bool OnePole, bool Placements, bool FullyOn>
[[gnu::always_inline]] inline void runFilterRegisters (const FilterPass& pass, int firstLane) noexcept
{
    using L = Lanes<N>;
    using Double = typename L::Double;
    using Mask = typename L::Mask;
    constexpr int R = NumRegisters;
    constexpr int S = NumStages;

    auto& lanes = *pass.lanes;
    StageCoefficients<Double> c[S][R];
    Mask used[S][R];
    Double s1[S][R], s2[S][R];
    Double onePoleGain[R];
    Mask onePole[R], highPass[R], written[R], midPair[R], sidePair[R], monoPair[R], stopsShort[R];

    for (int r = 0; r < R; ++r)
    {
        const auto lane = firstLane + r * N;
        for (int s = 0; s < S; ++s)
        {
            const auto& stage = lanes.stages[(size_t) s];
            c[s][r] = { L::template load<Double> (&stage.a1[(size_t) lane]), L::template load<Double> (&stage.a2[(size_t) lane]),
                        L::template load<Double> (&stage.a3[(size_t) lane]), L::template load<Double> (&stage.m0[(size_t) lane]),
                        L::template load<Double> (&stage.m1[(size_t) lane]), L::template load<Double> (&stage.m2[(size_t) lane]) };
            used[s][r] = L::mask (&stage.used[(size_t) lane]);
            s1[s][r] = L::template load<Double> (&stage.s1[(size_t) lane]);
            s2[s][r] = L::template load<Double> (&stage.s2[(size_t) lane]);
        }

        onePoleGain[r] = L::template load<Double> (&lanes.onePoleGain[(size_t) lane]);
        onePole[r] = L::mask (&lanes.onePole[(size_t) lane]);
        highPass[r] = L::mask (&lanes.highPass[(size_t) lane]);
        written[r] = L::mask (&lanes.written[(size_t) lane]);
        midPair[r] = L::mask (&lanes.midPair[(size_t) lane]);
        sidePair[r] = L::mask (&lanes.sidePair[(size_t) lane]);
        monoPair[r] = L::mask (&lanes.monoPair[(size_t) lane]);
        stopsShort[r] = L::mask (&lanes.stopsShort[(size_t) lane]);
    }

    const auto odd = L::slotOne();
    Double s1Short[S][R] = {}, s2Short[S][R] = {};
    const auto length = pass.length;
    const auto shortLength = pass.shortLength;

    for (int k = 0; k < pass.numSteps; ++k)
    {
        const auto* input = pass.rows->step (pass.step + k) + firstLane;
        auto* output = pass.rows->step (pass.step + k + 1) + 2 + firstLane;

        for (int i = 0; i < length; ++i)
        {
            if (i == shortLength)
            {
                for (int s = 0; s < S; ++s)
                    for (int r = 0; r < R; ++r)
                    {
                        s1Short[s][r] = s1[s][r];
                        s2Short[s][r] = s2[s][r];
                    }
            }

            const auto* inputRow = input + i * rowStride;
            auto* outputRow = output + i * rowStride;
            const auto* weights = &lanes.weights[(size_t) i][(size_t) firstLane];

            for (int r = 0; r < R; ++r)
            {
                const auto x = L::template load<Double> (inputRow + r * N);
                auto y = x;
                Double mid {}, side {};

                if constexpr (Placements)
                {
                    const auto swapped = L::swapPairs (x);
                    mid = (x + swapped) * 0.5;
                    side = L::slotZero ((x - swapped) * 0.5);
                    y = midPair[r] ? mid : (sidePair[r] ? side : x);
                }

                for (int s = 0; s < S; ++s)
                {
                    Double out;
                    if constexpr (OnePole)
                    {
                        if (s == 0)
                        {
                            auto oneS1 = s1[0][r];
                            const auto onePoleOut = onePoleLowPass (oneS1, onePoleGain[r], y);
                            const auto oneOut = highPass[r] ? y - onePoleOut : onePoleOut;
                            auto twoS1 = s1[0][r], twoS2 = s2[0][r];
                            const auto twoOut = twoPoleLanes (twoS1, twoS2, c[0][r], y);
                            s1[0][r] = onePole[r] ? oneS1 : twoS1;
                            s2[0][r] = onePole[r] ? s2[0][r] : twoS2;
                            out = onePole[r] ? oneOut : twoOut;
                            y = used[0][r] ? out : y;
                            continue;
                        }
                    }

                    out = twoPoleLanes (s1[s][r], s2[s][r], c[s][r], y);
                    if constexpr (FullyOn)
                        y = out;
                    else
                        y = used[s][r] ? out : y;
                }

                if constexpr (Placements)
                {
                    // Mid: L' = M' + S, R' = M' - S. Side: L' = M + S', R' = M - S'.
                    const auto filtered = L::slotZero (y);
                    const auto first = midPair[r] ? filtered : mid;
                    const auto second = midPair[r] ? side : filtered;
                    const auto matrixed = odd ? first - second : first + second;
                    y = (midPair[r] | sidePair[r]) ? matrixed : y;
                }

                // Fully faded in, the weight is 1 and its product exact.
                Double out;
                if constexpr (FullyOn)
                    out = L::roundToFloat (x + (y - x));
                else
                    out = written[r] ? L::roundToFloat (x + (y - x) * L::template load<Double> (weights + r * N)) : x;

                if constexpr (Placements)
                    out = monoPair[r] ? L::slotZero (out) : out;

                L::store (outputRow + r * N, out);
            }
        }
    }

    for (int r = 0; r < R; ++r)
    {
        const auto lane = (size_t) (firstLane + r * N);
        const auto stateKept = L::mask (&lanes.stateKept[lane]);
        for (int s = 0; s < S; ++s)
        {
            auto& stage = lanes.stages[(size_t) s];
            if (shortLength < length)
            {
                s1[s][r] = stopsShort[r] ? s1Short[s][r] : s1[s][r];
                s2[s][r] = stopsShort[r] ? s2Short[s][r] : s2[s][r];
            }
            const auto kept = stateKept | ~used[s][r];
            L::store (&stage.s1[lane], kept ? L::template load<Double> (&stage.s1[lane]) : s1[s][r]);
            L::store (&stage.s2[lane], kept ? L::template load<Double> (&stage.s2[lane]) : s2[s][r]);
        }
    }
}

template <int N, int NumRegisters, bool Placements, DetectorLevels Levels>
[[gnu::always_inline]] inline void runDetectorRegisters (const DetectorPass& pass, int firstLane) noexcept
{
    using L = Lanes<N>;
    using Double = typename L::Double;
    using Mask = typename L::Mask;
    using Float = typename L::Float;
    constexpr int R = NumRegisters;

    auto& lanes = *pass.lanes;
    StageCoefficients<Double> c[R];
    Double s1[R], s2[R], attack[R], release[R], envelope[R];
    Mask twoInputs[R], fromRight[R], midInput[R], sideInput[R], stopsShort[R];

    for (int r = 0; r < R; ++r)
    {
        const auto lane = (size_t) (firstLane + r * N);
        c[r] = { L::template load<Double> (&lanes.a1[lane]), L::template load<Double> (&lanes.a2[lane]),
                 L::template load<Double> (&lanes.a3[lane]), L::template load<Double> (&lanes.m0[lane]),
                 L::template load<Double> (&lanes.m1[lane]), L::template load<Double> (&lanes.m2[lane]) };
        s1[r] = L::template load<Double> (&lanes.s1[lane]);
        s2[r] = L::template load<Double> (&lanes.s2[lane]);
        attack[r] = L::template load<Double> (&lanes.attack[lane]);
        release[r] = L::template load<Double> (&lanes.release[lane]);
        envelope[r] = L::template load<Double> (&lanes.envelope[lane]);
        twoInputs[r] = L::mask (&lanes.twoInputs[lane]);
        fromRight[r] = L::mask (&lanes.fromRight[lane]);
        midInput[r] = L::mask (&lanes.midInput[lane]);
        sideInput[r] = L::mask (&lanes.sideInput[lane]);
        stopsShort[r] = L::mask (&lanes.stopsShort[lane]);
    }

    // The state of the lanes that stop short, taken after shortLength samples. Starting them
    // as copies rather than zeros spares clearing memory on every pass.
    Double s1Short[R], s2Short[R], envelopeShort[R];
    for (int r = 0; r < R; ++r)
    {
        s1Short[r] = s1[r];
        s2Short[r] = s2[r];
        envelopeShort[r] = envelope[r];
    }

    for (int i = 0; i < pass.length; ++i)
    {
        if (i == pass.shortLength)
        {
            for (int r = 0; r < R; ++r)
            {
                s1Short[r] = s1[r];
                s2Short[r] = s2[r];
                envelopeShort[r] = envelope[r];
            }
        }

        const auto* inputRow = pass.input + i * rowStride + firstLane;

        for (int r = 0; r < R; ++r)
        {
            const auto x = L::template load<Double> (inputRow + r * N);
            auto in = x;

            if constexpr (Placements)
            {
                // Mid and side of the detector are formed in single precision.
                const auto swapped = L::swapPairs (x);
                const auto xFloat = __builtin_convertvector(x, Float);
                const auto swappedFloat = __builtin_convertvector(swapped, Float);
                const auto mid = __builtin_convertvector((xFloat + swappedFloat) * 0.5f, Double);
                const auto side = __builtin_convertvector((xFloat - swappedFloat) * 0.5f, Double);
                in = fromRight[r] ? swapped : (midInput[r] ? mid : (sideInput[r] ? side : x));
            }

            const auto magnitude = L::abs (twoPoleLanes (s1[r], s2[r], c[r], in));
            auto level = magnitude;

            if constexpr (Levels != DetectorLevels::ownInput)
            {
                const auto louder = L::max (L::swapPairs (magnitude), magnitude);
                level = Levels == DetectorLevels::louderOfPair ? louder : (twoInputs[r] ? louder : magnitude);
            }

            envelope[r] = level + (envelope[r] - level) * (level > envelope[r] ? attack[r] : release[r]);
        }
    }

    for (int r = 0; r < R; ++r)
    {
        const auto lane = (size_t) (firstLane + r * N);
        if (pass.shortLength < pass.length)
        {
            s1[r] = stopsShort[r] ? s1Short[r] : s1[r];
            s2[r] = stopsShort[r] ? s2Short[r] : s2[r];
            envelope[r] = stopsShort[r] ? envelopeShort[r] : envelope[r];
        }
        const auto kept = L::mask (&lanes.stateKept[lane]);
        L::store (&lanes.s1[lane], kept ? L::template load<Double> (&lanes.s1[lane]) : s1[r]);
        L::store (&lanes.s2[lane], kept ? L::template load<Double> (&lanes.s2[lane]) : s2[r]);
        L::store (&lanes.envelope[lane], envelope[r]);
    }
}

// The registers that cover lanes [firstLane, endLane), in groups of at most MaxRegisters that
// run side by side; run (firstLaneOfGroup, registersInGroup).
template <int N, int MaxRegisters, typename Run>
[[gnu::always_inline]] inline void forEachRegisterGroup (const LanePass& pass, Run&& run) noexcept
{
    const auto first = pass.firstLane / N * N;
    const auto end = (pass.endLane + N - 1) / N * N;
    for (int lane = first; lane < end; lane += MaxRegisters * N)
        run (lane, ((end - lane) / N < MaxRegisters ? (end - lane) / N : MaxRegisters));
}

template <int N, int R, int S>
[[gnu::always_inline]] inline void runFilterShape (const FilterPass& pass, int lane) noexcept
{
    if (pass.onePole)
    {
        if (pass.placements)
            runFilterRegisters<N, R, S, true, true, false> (pass, lane);
        else
            runFilterRegisters<N, R, S, true, false, false> (pass, lane);
    }
    else
    {
        if (pass.placements)
            runFilterRegisters<N, R, S, false, true, false> (pass, lane);
        else if (pass.fullyOn)
            runFilterRegisters<N, R, S, false, false, true> (pass, lane);
        else
            runFilterRegisters<N, R, S, false, false, false> (pass, lane);
    }
}

// Registers side by side: enough independent chains to hide each recurrence's latency, few
// enough that filter memory and coefficients stay in registers. The stages of a cascade are
// chains of their own, so about four stage chains run at a time: four registers of single
// stages, two of two-stage cascades, one of deeper ones. More registers spill; fewer leave the
// recurrences' latency showing.
template <int N, int S>
constexpr int registersPerGroup()
{
    constexpr int all = numLanes / N;
    constexpr int wanted = S < 4 ? 4 / S : 1;
    return all < wanted ? all : wanted;
}

template <int N, int S>
[[gnu::always_inline]] inline void runFilterStages (const FilterPass& pass) noexcept
{
    constexpr int maxRegisters = registersPerGroup<N, S>();
    forEachRegisterGroup<N, maxRegisters> (pass, [&pass] (int lane, int registers) {
        switch (registers)
        {
            case 1: runFilterShape<N, 1, S> (pass, lane); break;
            case 2:
                if constexpr (maxRegisters >= 2)
                    runFilterShape<N, 2, S> (pass, lane);
                break;
            case 3:
                if constexpr (maxRegisters >= 3)
                    runFilterShape<N, 3, S> (pass, lane);
                break;
            default:
                if constexpr (maxRegisters >= 4)
                    runFilterShape<N, 4, S> (pass, lane);
                break;
        }
    });
}

template <int N>
void runFilterLanes (const FilterPass& pass) noexcept
{
    switch (pass.numStages)
    {
        case 1: runFilterStages<N, 1> (pass); break;
        case 2: runFilterStages<N, 2> (pass); break;
        case 3: runFilterStages<N, 3> (pass); break;
        default: runFilterStages<N, 4> (pass); break;
    }
}

template <int N, int R, bool Placements>
[[gnu::always_inline]] inline void runDetectorLevels (const DetectorPass& pass, int lane) noexcept
{
    switch (pass.levels)
    {
        case DetectorLevels::ownInput: runDetectorRegisters<N, R, Placements, DetectorLevels::ownInput> (pass, lane); break;
        case DetectorLevels::louderOfPair: runDetectorRegisters<N, R, Placements, DetectorLevels::louderOfPair> (pass, lane); break;
        case DetectorLevels::mixed:
        default: runDetectorRegisters<N, R, Placements, DetectorLevels::mixed> (pass, lane); break;
    }
}

template <int N, int R>
[[gnu::always_inline]] inline void runDetectorGroup (const DetectorPass& pass, int lane) noexcept
{
    if (pass.placements)
        runDetectorLevels<N, R, true> (pass, lane);
    else
        runDetectorLevels<N, R, false> (pass, lane);
}

template <int N>
void runDetectorLanes (const DetectorPass& pass) noexcept
{
    constexpr int maxRegisters = numLanes / N < 4 ? numLanes / N : 4;
    forEachRegisterGroup<N, maxRegisters> (pass, [&pass] (int lane, int registers) {
        switch (registers)
        {
            case 1: runDetectorGroup<N, 1> (pass, lane); break;
            case 2: runDetectorGroup<N, 2> (pass, lane); break;
            case 3:
                if constexpr (maxRegisters >= 3)
                    runDetectorGroup<N, 3> (pass, lane);
                break;
            default:
                if constexpr (maxRegisters >= 4)
                    runDetectorGroup<N, 4> (pass, lane);
                break;
        }
    });
}
} // namespace
