// A JACK client that plays pink noise (about -20 dBFS RMS, independent on both channels)
// into two input ports of another client until it is stopped (SIGINT or SIGTERM):
//
//   WellenbildmeisterPinkNoise <in 1> <in 2>
//
// It waits up to ten seconds for the ports to appear.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
// Written only by the SIGINT and SIGTERM handlers and read by main's wait loop, which ends once it
// turns true.
std::atomic<bool> stopRequested { false };

// Paul Kellet's economy filter: white noise through three one-pole low-passes, within about
// 0.5 dB of -3 dB per octave across the audible range.
struct PinkNoise
{
    // Each call advances a 32-bit linear congruential state, which wraps modulo 2^32 as unsigned
    // arithmetic does. It turns the top 24 bits into white noise, feeds that through the three
    // filters and scales the sum down.
    float next()
    {
        state = state * 1664525u + 1013904223u;
        // state >> 8 keeps the top 24 bits, 0 to 16777215. Multiplying by 1/16777216 gives [0, 1),
        // and doubling then subtracting 1 gives [-1, 1).
        const float white = (float) (state >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return (b0 + b1 + b2 + white * 0.1848f) * 0.05f;
    }

    // Has no default, so each PinkNoise must be given a seed when it is built, as Player does. b0
    // to b2 carry the filter memory from sample to sample.
    std::uint32_t state;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};

struct Player
{
    std::array<jack_port_t*, 2> outputs {};
    // The different seeds keep the two channels independent, and each generator is advanced only
    // by its own port's loop.
    std::array<PinkNoise, 2> noise { PinkNoise { 12345u }, PinkNoise { 67890u } };
};

// Runs on JACK's process thread once per period and fills both output buffers with numFrames
// samples each: left from noise[0], right from noise[1]. Returning 0 tells JACK to keep the client
// running.
int process (jack_nframes_t numFrames, void* argument)
{
    auto& player = *static_cast<Player*> (argument);
    for (size_t channel = 0; channel < player.outputs.size(); ++channel)
    {
        // The buffer is fetched afresh on each call rather than kept between periods.
        auto* out = static_cast<float*> (jack_port_get_buffer (player.outputs[channel], numFrames));
        for (jack_nframes_t i = 0; i < numFrames; ++i)
            out[i] = player.noise[channel].next();
    }
    return 0;
}

bool portExists (jack_client_t* client, const std::string& name)
{
    return jack_port_by_name (client, name.c_str()) != nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <input port 1> <input port 2>\n", argv[0]);
        return 2;
    }
    const std::string targets[2] { argv[1], argv[2] };

    // With JackNoStartServer the open fails instead of starting a server when none is running.
    auto* client = jack_client_open ("pink-noise", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }

    Player player;
    player.outputs[0] = jack_port_register (client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    player.outputs[1] = jack_port_register (client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    // The callback is set before activation, since process may run as soon as jack_activate
    // succeeds. player lives on main's stack and must outlive the client; every path after this
    // point calls jack_client_close before returning.
    jack_set_process_callback (client, process, &player);
    if (player.outputs[0] == nullptr || player.outputs[1] == nullptr || jack_activate (client) != 0)
    {
        std::fprintf (stderr, "could not start the JACK client\n");
        jack_client_close (client);
        return 1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    // Polls every 100 ms. If the deadline passes before both ports exist, the client is closed and
    // the exit status is 1.
    while (! (portExists (client, targets[0]) && portExists (client, targets[1])))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf (stderr, "the ports %s and %s did not appear\n", argv[1], argv[2]);
            jack_client_close (client);
            return 1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    // A failed connection is only reported, and the client keeps playing into whatever port did
    // connect.
    for (size_t channel = 0; channel < 2; ++channel)
        if (jack_connect (client, jack_port_name (player.outputs[channel]), targets[channel].c_str()) != 0)
            std::fprintf (stderr, "could not connect to %s\n", targets[channel].c_str());

    // Captureless lambdas convert to the plain function pointers that std::signal takes.
    std::signal (SIGINT, [] (int) { stopRequested = true; });
    std::signal (SIGTERM, [] (int) { stopRequested = true; });
    // The noise is generated on JACK's thread, so this thread only waits, checking the flag every
    // 50 ms.
    while (! stopRequested)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    jack_client_close (client);
    return 0;
}
