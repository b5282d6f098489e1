#pragma once

// The fixed method by which the engine and the peer equalisers are timed, so that their rows
// stand in one table: stereo pink noise from fixed seeds at 48 kHz, fed in blocks of exactly
// 512 frames, one second of warm-up and then the measured part as one continuous stream,
// flush-to-zero and denormals-are-zero set. Per block the input is copied into the
// processor's buffers, processed, and the output copied out; the process CPU clock and the
// monotonic clock are read once before and once after the measured loop. Afterwards one line
//
//     RESULT uri=NAME k=STAGES per_stage=N block=512 seconds=S cpu_s=C wall_s=W rtf=R
//            ns_per_frame=N rms_in=.. rms_out=.. delta_db=.. max_abs_diff=.. nonfinite=.. checksum=HEX
//
// gives audio seconds per CPU second (rtf), CPU nanoseconds per stereo frame, the level change,
// the largest difference from the input, non-finite samples, and an FNV-1a checksum over the
// bytes of all left, then all right output samples.

#include <array>
#include <functional>
#include <string>

namespace PeerMethod
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double defaultSeconds = 20.0;

// What is timed: where a block's input goes, the call that processes it, and where the
// processed block is read from.
struct Target
{
    std::string name; // the RESULT line's uri
    int stages = 1;   // the RESULT line's k and per_stage
    int instancesPerStage = 1;
    std::array<float*, 2> input {};
    std::array<const float*, 2> output {};
    std::function<void()> processBlock;
};

// Runs the method on the target for the given seconds of measured audio, prints the RESULT
// line, and returns the program's exit status: 0, or 4 when the output was not all finite.
int run (const Target& target, double measuredSeconds);
} // namespace PeerMethod
