#pragma once

#include <atomic>
#include <cstring>

// One band's parameters, read together from the parameter atomics. Choice values are
// already truncated and clamped; float values are as the parameters hold them.
struct BandSnapshot
{
    bool active = false;   // in use and switched on
    int type = 0;          // FilterType 0..6
    float freq = 1000.0f;  // Hz
    float gain = 0.0f;     // dB
    float q = 0.707f;
    int slope = 1;         // index into slopeDbPerOctave, 0..5
    float range = 0.0f;    // signed maximum dynamic gain, dB
    float thresh = -24.0f; // detector threshold, dB
    float attack = 10.0f;  // ms
    float release = 120.0f; // ms
    int place = 0;         // BandPlace 0..4
};

// Bit for bit: a value that only compares equal (0 and -0) may still step differently.
inline bool sameSnapshot (const BandSnapshot& a, const BandSnapshot& b) noexcept
{
    const auto same = [] (float x, float y) { return std::memcmp (&x, &y, sizeof (x)) == 0; };
    return a.active == b.active && a.type == b.type && same (a.freq, b.freq) && same (a.gain, b.gain) && same (a.q, b.q)
        && a.slope == b.slope && same (a.range, b.range) && same (a.thresh, b.thresh) && same (a.attack, b.attack)
        && same (a.release, b.release) && a.place == b.place;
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
