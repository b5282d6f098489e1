#pragma once

#include <atomic>
#include <cstring>

// One band's parameters, read together from the parameter atomics. Choice values are
// already truncated and clamped; float values are as the parameters hold them.
struct BandSnapshot
{
    bool active = false;  // in use and switched on
    int type = 0;         // FilterType 0..6
    float freq = 1000.0f; // Hz
    float gain = 0.0f;    // dB
    float q = 0.707f;
    int slope = 1;          // index into slopeDbPerOctave, 0..5
    float range = 0.0f;     // signed maximum dynamic gain, dB
    float thresh = -24.0f;  // detector threshold, dB
    float attack = 10.0f;   // ms
    float release = 120.0f; // ms
    int place = 0;          // BandPlace 0..4
};

// Bit for bit: a value that only compares equal (0 and -0) may still step differently.
inline bool sameBits (float x, float y) noexcept
{
    return std::memcmp (&x, &y, sizeof (x)) == 0;
}

inline bool sameSnapshot (const BandSnapshot& a, const BandSnapshot& b) noexcept
{
    return a.active == b.active && a.type == b.type && sameBits (a.freq, b.freq) && sameBits (a.gain, b.gain) && sameBits (a.q, b.q)
           && a.slope == b.slope && sameBits (a.range, b.range) && sameBits (a.thresh, b.thresh) && sameBits (a.attack, b.attack)
           && sameBits (a.release, b.release) && a.place == b.place;
}

// Raw value pointers of one band's twelve parameters, in parameter order.
struct BandParameterPointers
{
    std::atomic<float>* used = nullptr;
    std::atomic<float>* on = nullptr;
    std::atomic<float>* type = nullptr;
    std::atomic<float>* freq = nullptr;
    std::atomic<float>* gain = nullptr;
    std::atomic<float>* q = nullptr;
    std::atomic<float>* slope = nullptr;
    std::atomic<float>* range = nullptr;
    std::atomic<float>* thresh = nullptr;
    std::atomic<float>* attack = nullptr;
    std::atomic<float>* release = nullptr;
    std::atomic<float>* place = nullptr;
};
