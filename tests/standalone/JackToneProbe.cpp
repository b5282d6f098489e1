// A JACK client that plays a 1 kHz sine at -12 dBFS into two input ports of another client,
// listens to two of its output ports, and prints the gain of each channel in dB ("-inf" for
// silence):
//
//   WellenbildmeisterJackProbe <client name>       (ports <client>:in_1/2 and :out_1/2)
//   WellenbildmeisterJackProbe <in 1> <in 2> <out 1> <out 2>
//
// It waits up to ten seconds for the client's ports, lets the signal settle for half a
// second, then measures for half a second.

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
// Shared by main and the process callback: main sets phaseStep before activation and flips
// measuring, the callback adds to the sums, and main reads them only after the client is closed.
struct Probe
{
    jack_port_t* outputs[2] {};
    jack_port_t* inputs[2] {};
    double phase = 0.0;
    double phaseStep = 0.0;
    // 20·log10(0.25) ≈ -12.04, the -12 dBFS of the test tone.
    float amplitude = 0.25f;
    std::atomic<bool> measuring { false };
    // Sums of squared samples per channel, gathered only while measuring is set; their ratio gives
    // the gain.
    double sentSquares[2] {};
    double receivedSquares[2] {};
};

int process (jack_nframes_t numFrames, void* argument)
{
    auto& probe = *static_cast<Probe*> (argument);
    // Read once per block, so each block is counted whole or not at all.
    const bool measuring = probe.measuring.load();

    for (int channel = 0; channel < 2; ++channel)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (probe.outputs[channel], numFrames));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.inputs[channel], numFrames));
        // Both channels start from the same stored phase, so they carry the same sine; the stored
        // phase moves on once per block below.
        auto phase = probe.phase;

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            out[i] = probe.amplitude * (float) std::sin (phase);
            phase += probe.phaseStep;

            if (measuring)
            {
                probe.sentSquares[channel] += (double) out[i] * out[i];
                probe.receivedSquares[channel] += (double) in[i] * in[i];
            }
        }
    }

    // Advances by the numFrames steps each channel just took, wrapped into [0, 2π) so the phase
    // stays small and precise.
    probe.phase = std::fmod (probe.phase + probe.phaseStep * numFrames, 2.0 * M_PI);
    return 0;
}

bool connect (jack_client_t* client, const std::string& from, const std::string& to)
{
    const int result = jack_connect (client, from.c_str(), to.c_str());
    // A connection that already exists counts as made, so a retry does not fail on links that an
    // earlier attempt created.
    return result == 0 || result == EEXIST;
}
} // namespace

int main (int argc, char** argv)
{
    std::string sendTo[2], listenTo[2];
    if (argc == 2)
    {
        sendTo[0] = std::string (argv[1]) + ":in_1";
        sendTo[1] = std::string (argv[1]) + ":in_2";
        listenTo[0] = std::string (argv[1]) + ":out_1";
        listenTo[1] = std::string (argv[1]) + ":out_2";
    }
    else if (argc == 5)
    {
        sendTo[0] = argv[1];
        sendTo[1] = argv[2];
        listenTo[0] = argv[3];
        listenTo[1] = argv[4];
    }
    else
    {
        std::fprintf (stderr, "usage: %s <client name> | <in 1> <in 2> <out 1> <out 2>\n", argv[0]);
        return 2;
    }

    Probe probe;

    // JackNoStartServer makes the open fail instead of starting a server.
    auto* client = jack_client_open ("wbm-probe", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }

    // Radians per frame for 1 kHz; at 48000 Hz that is 2π/48 ≈ 0.1309.
    probe.phaseStep = 2.0 * M_PI * 1000.0 / jack_get_sample_rate (client);
    const char* names[2][2] = { { "out_1", "out_2" }, { "in_1", "in_2" } };
    for (int channel = 0; channel < 2; ++channel)
    {
        probe.outputs[channel] = jack_port_register (client, names[0][channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        probe.inputs[channel] = jack_port_register (client, names[1][channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    jack_set_process_callback (client, process, &probe);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "cannot activate the probe\n");
        return 1;
    }

    // The port names are built from the name the server gave, not from the requested one.
    const std::string self = jack_get_client_name (client);
    bool connected = false;
    // 100 attempts 100 ms apart give the ten seconds allowed for the other client's ports to
    // appear.
    for (int attempt = 0; attempt < 100 && ! connected; ++attempt)
    {
        connected = true;
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto number = std::to_string (channel + 1);
            // The && stops at the first failed connection, and the whole set is tried again after
            // the pause.
            connected = connected
                        && connect (client, self + ":out_" + number, sendTo[channel])
                        && connect (client, listenTo[channel], self + ":in_" + number);
        }
        if (! connected)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    if (! connected)
    {
        std::fprintf (stderr, "cannot connect to %s, %s, %s, %s\n", sendTo[0].c_str(), sendTo[1].c_str(),
                      listenTo[0].c_str(), listenTo[1].c_str());
        jack_client_close (client);
        return 1;
    }

    // Half a second to settle, then half a second of measuring.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    probe.measuring = true;
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    probe.measuring = false;
    // After measuring is cleared, closing the client stops the callback, so the sums read below
    // are no longer changing.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    jack_client_close (client);

    for (int channel = 0; channel < 2; ++channel)
    {
        // A zero sum means the callback never ran while measuring was set.
        if (probe.sentSquares[channel] <= 0.0)
        {
            std::fprintf (stderr, "no audio was processed\n");
            return 1;
        }
        // The RMS ratio of received to sent; e.g. a received amplitude of half gives 0.5, printed
        // as -6.02 dB.
        const double ratio = std::sqrt (probe.receivedSquares[channel] / probe.sentSquares[channel]);
        // Ratios under 1e-6 (-120 dB) are reported as silence.
        if (ratio < 1.0e-6)
            std::printf ("%s-inf", channel == 0 ? "" : " ");
        else
            std::printf ("%s%.2f", channel == 0 ? "" : " ", 20.0 * std::log10 (ratio));
    }
    std::printf ("\n");
    return 0;
}
