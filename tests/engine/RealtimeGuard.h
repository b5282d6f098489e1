#pragma once

// Counts the heap allocations and mutex locks that the calling thread makes while armed, for
// code that must do neither (the audio thread). Linking RealtimeGuard.cpp puts the counting
// into the program's own malloc and lock entry points.
namespace realtime_guard
{
struct Counts
{
    int allocations = 0;
    int locks = 0;
};

void arm() noexcept;
Counts disarm() noexcept;

// Runs body with the calling thread armed and returns what it allocated and locked.
template <typename Body>
Counts countDuring (Body&& body)
{
    arm();
    body();
    return disarm();
}
} // namespace realtime_guard
