/*
 * Measures a target by pre-generating the whole stereo pink-noise input and pushing it block by
 * block through processBlock. The first blocks run unmeasured; the rest run between two readings
 * of the process CPU clock and the monotonic clock. Only the measured output is kept, compared
 * with the input it came from, and summed into the RESULT line. PinkNoise and seconds are private
 * helpers of run.
 */
#include "PeerMethod.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace PeerMethod
{
namespace
{
constexpr double warmUpSeconds = 1.0;

// xorshift64* white noise through Paul Kellet's economy pinking filter, in double precision.
struct PinkNoise
{
    // The seed must be nonzero, because the xorshift steps map a zero state to zero forever.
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
        // r >> 11 keeps the top 53 bits of the scrambled state, and the scale and offset map them
        // onto [-1, 1).
        const auto white = (double) (r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return (float) ((b0 + b1 + b2 + white * 0.1848) * 0.065);
    }

    std::uint64_t state;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

// Reads the given clock and returns it in seconds as a single double.
double seconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}
} // namespace

int run (const Target& target, double measuredSeconds)
{
    _mm_setcsr (_mm_getcsr() | 0x8040); // flush-to-zero and denormals-are-zero, as audio hosts run

    // Rounded up to whole blocks. One second at 48 kHz is 93.75 blocks of 512, so warm-up runs 94.
    // The default 20 s is exactly 1875 blocks, or 960000 frames.
    const auto warmUpBlocks = (std::uint64_t) std::ceil (warmUpSeconds * sampleRate / blockSize);
    const auto measuredBlocks = (std::uint64_t) std::ceil (measuredSeconds * sampleRate / blockSize);
    const auto measuredFrames = measuredBlocks * blockSize;
    const auto totalFrames = (warmUpBlocks + measuredBlocks) * blockSize;

    // All input is made before any timing, so noise generation never counts. With the defaults
    // that is 1969 blocks, 1008128 frames per channel.
    std::vector<float> input[2] { std::vector<float> (totalFrames), std::vector<float> (totalFrames) };
    std::vector<float> output[2] { std::vector<float> (measuredFrames), std::vector<float> (measuredFrames) };
    PinkNoise left (0x9E3779B97F4A7C15ull), right (0xD1B54A32D192ED03ull);
    for (std::uint64_t i = 0; i < totalFrames; ++i)
    {
        input[0][i] = left.next();
        input[1][i] = right.next();
    }

    // Every block, warm-up included, gets fresh input copied into the target's buffers, so the
    // target sees one continuous stream.
    const auto processBlockAt = [&] (std::uint64_t frame) {
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (target.input[(size_t) ch], input[ch].data() + frame, blockSize * sizeof (float));
        target.processBlock();
    };

    for (std::uint64_t b = 0; b < warmUpBlocks; ++b)
        processBlockAt (b * blockSize);

    // The timed part includes the copies in and out, not just processBlock.
    const auto cpuStart = seconds (CLOCK_PROCESS_CPUTIME_ID), wallStart = seconds (CLOCK_MONOTONIC);
    for (std::uint64_t b = 0; b < measuredBlocks; ++b)
    {
        processBlockAt ((warmUpBlocks + b) * blockSize);
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (output[ch].data() + b * blockSize, target.output[(size_t) ch], blockSize * sizeof (float));
    }
    const auto cpu = seconds (CLOCK_PROCESS_CPUTIME_ID) - cpuStart, wall = seconds (CLOCK_MONOTONIC) - wallStart;

    double sumIn = 0.0, sumOut = 0.0, maxDiff = 0.0;
    std::uint64_t nonFinite = 0, hash = 1469598103934665603ull;
    // Non-finite samples are counted and left out of the sums and the largest difference, but they
    // are still hashed. The RMS still divides by every sample of both channels.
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
            // Each output is compared with the input of the same frame, so a target with latency
            // or gain shows a large difference, while the null host gives 0.
            maxDiff = std::fmax (maxDiff, std::fabs ((double) y - x[i]));
        }

        const auto* bytes = reinterpret_cast<const std::uint8_t*> (output[ch].data());
        for (std::uint64_t i = 0; i < measuredFrames * sizeof (float); ++i)
        {
            // XOR then multiply, byte by byte, as one running hash over all left samples and then
            // all right samples.
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }

    const auto audioSeconds = (double) measuredFrames / sampleRate;
    const auto rmsIn = std::sqrt (sumIn / (2.0 * (double) measuredFrames));
    const auto rmsOut = std::sqrt (sumOut / (2.0 * (double) measuredFrames));
    // fmax keeps log10 finite when the output is all zero. As an example of rtf, 20 s of audio
    // processed in 0.1 s of CPU prints 200.
    std::printf ("RESULT uri=%s k=%d per_stage=%d block=%d seconds=%.3f cpu_s=%.6f wall_s=%.6f rtf=%.2f "
                 "ns_per_frame=%.3f rms_in=%.6f rms_out=%.6f delta_db=%.3f max_abs_diff=%.6g nonfinite=%llu checksum=%016llx\n",
                 target.name.c_str(), target.stages, target.instancesPerStage, blockSize, audioSeconds, cpu, wall,
                 audioSeconds / cpu, cpu * 1.0e9 / (double) measuredFrames, rmsIn, rmsOut,
                 20.0 * std::log10 (std::fmax (rmsOut, 1.0e-30) / rmsIn), maxDiff, (unsigned long long) nonFinite,
                 (unsigned long long) hash);
    // Any non-finite output sample makes the status 4, whatever the timing.
    return nonFinite > 0 ? 4 : 0;
}
} // namespace PeerMethod
