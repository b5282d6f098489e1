// Times an LV2 plug-in from the system's LV2 folders, or a chain of copies of it, with the peer
// method (PeerMethod.h), so that the open equalisers Debian packages stand in one table with
// the engine. A small host of its own through lilv: every control input at its default unless
// set with -c, side-chain and CV inputs silent, atom ports given empty sequences, a worker
// that runs its work at once (its cost counts), and the buffer-size options the method
// promises (blocks of exactly 512 frames).
//
//     WellenbildmeisterPeerHost [-t SECONDS] [-k STAGES] [--dual-mono] [-c SYMBOL VALUE]... PLUGIN_URI
//     WellenbildmeisterPeerHost [-t SECONDS] --null
//
// -k chains copies in series; --dual-mono runs a mono plug-in as one instance per channel in
// each stage; a mono plug-in otherwise processes the left channel and the right passes
// through; --null times the host alone, which copies input to output.

#include "PeerMethod.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Every run call gets exactly this many frames, which is what the block-length options and
// features below promise.
constexpr auto blockSize = (uint32_t) PeerMethod::blockSize;
// 65536 bytes is 8192 uint64_t words in each AtomBuffer. Both the room offered to atom outputs and
// the sequenceSize option derive from this value.
constexpr uint32_t atomCapacity = 65536; // bytes of each atom port's sequence

// The parsed command line. uri stays empty with --null, and controls keeps each -c pair in the
// order given, so a later pair for the same symbol wins.
struct Options
{
    std::string uri;
    bool null = false;
    bool dualMono = false;
    int stages = 1;
    double seconds = PeerMethod::defaultSeconds;
    std::vector<std::pair<std::string, float>> controls;
};

// Returns false for anything the usage line does not allow. A flag missing its value falls through
// to the last test, where its leading '-' rejects it: '-k' as the final argument gives false. A
// second URI is rejected the same way.
bool parseOptions (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // True when at least count arguments follow the current one.
        const auto hasValues = [&] (int count) { return i + count < argc; };
        if (argument == "--null")
            options.null = true;
        else if (argument == "--dual-mono")
            options.dualMono = true;
        else if (argument == "-k" && hasValues (1))
            options.stages = std::atoi (argv[++i]);
        else if (argument == "-t" && hasValues (1))
            options.seconds = std::atof (argv[++i]);
        else if (argument == "-c" && hasValues (2))
        {
            char* end = nullptr;
            // The value is taken only when strtof consumes the whole argument: '0.5' passes, while
            // '0.5dB' and an empty argument fail.
            const auto value = std::strtof (argv[i + 2], &end);
            if (end == argv[i + 2] || *end != 0)
                return false;
            options.controls.emplace_back (argv[i + 1], value);
            i += 2;
        }
        else if (argument.empty() || argument[0] == '-' || ! options.uri.empty())
            return false;
        else
            options.uri = argument;
    }

    // atoi and atof give 0 for text that is not a number, and the first two tests reject that.
    // null == uri.empty() requires exactly one of --null and a URI. -k, --dual-mono and -c are
    // accepted alongside --null but have no effect there.
    return options.stages >= 1 && options.seconds > 0.0 && options.null == options.uri.empty();
}

// URIDs for the plug-ins: URID n is uris[n - 1]. The host runs on one thread, the worker's
// work included, so the table needs no lock.
std::vector<std::string> uris;

// Searches linearly, so a URI mapped twice gets the same URID, and a new URI gets the next number
// starting at 1, so 0 is never handed out. Example: the first URI mapped gets 1, the second 2, and
// mapping the first again gives 1.
LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    const auto found = std::find (uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return (LV2_URID) (found - uris.begin() + 1);

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* unmapUrid (LV2_URID_Unmap_Handle, LV2_URID urid)
{
    // Gives nullptr for 0 and for any number never handed out.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// The log's vprintf entry: it writes a prefix naming the message type's URI, then the plug-in's
// own text, both to stderr, and returns what vfprintf returns.
int logMessage (LV2_Log_Handle, LV2_URID type, const char* format, va_list arguments)
{
    std::fprintf (stderr, "[plug-in %s] ", unmapUrid (nullptr, type));
    return std::vfprintf (stderr, format, arguments);
}

// The log's printf entry, which packs its arguments into a va_list and forwards them to
// logMessage.
int logFormatted (LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const auto written = logMessage (handle, type, format, arguments);
    va_end (arguments);
    return written;
}

// Runs scheduled work at once; its responses are delivered after the instance's run.
struct Worker
{
    // Both are set right after instantiation. interface stays null when the plug-in offers no
    // worker interface.
    LV2_Handle instance = nullptr;
    const LV2_Worker_Interface* interface = nullptr;
    // Copies of the responses made during the current run, handed back by afterRun.
    std::vector<std::vector<uint8_t>> responses;

    // The respond callback passed to work. It copies the bytes, so the queued response does not
    // depend on data after this call returns.
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        static_cast<Worker*> (handle)->responses.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    // The plug-in's schedule call. It runs work at once on the caller's thread, inside run, so the
    // work's cost lands in the timed loop. It fails with LV2_WORKER_ERR_UNKNOWN when the plug-in
    // has no work function.
    static LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto& worker = *static_cast<Worker*> (handle);
        if (worker.interface == nullptr || worker.interface->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        return worker.interface->work (worker.instance, respond, &worker, size, data);
    }

    // Called after each run of the instance. Hands every queued response to work_response in the
    // order queued, clears the queue even when there is no work_response, then calls end_run if
    // present.
    void afterRun()
    {
        if (interface == nullptr)
            return;
        if (interface->work_response != nullptr)
            for (const auto& response : responses)
                interface->work_response (instance, (uint32_t) response.size(), response.data());
        responses.clear();
        if (interface->end_run != nullptr)
            interface->end_run (instance);
    }
};

// What the host connects to a port: readPorts decides the kind, and main's connection switch picks
// the buffer for it.
enum class PortKind
{
    audioIn,
    audioOut,
    silentIn,   // side-chain and CV inputs
    // Also the kind given to any port whose type the host does not know.
    scratchOut, // CV outputs
    controlIn,
    controlOut,
    atomIn,
    atomOut
};

struct Port
{
    PortKind kind;
    std::string symbol;
    float value;     // a control input's setting
    // Side-chain audio inputs take no number, so the main audio inputs are numbered 0, 1, ... in
    // port order.
    int channel = 0; // an audio port's place among the plug-in's audio inputs or outputs
};

using Block = std::array<float, blockSize>;

// An atom port's buffer, aligned for the 64-bit fields of a sequence.
struct AtomBuffer
{
    // A vector of uint64_t gives the 8-byte alignment the sequence's 64-bit fields need, and being
    // value-initialised it starts zeroed.
    std::vector<uint64_t> storage = std::vector<uint64_t> (atomCapacity / sizeof (uint64_t));
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
};

// One plug-in instance together with every buffer it is connected to. These buffers must live as
// long as the instance.
struct Instance
{
    LilvInstance* lilv = nullptr;
    // Worker and schedule sit on the heap, so the addresses handed to the plug-in stay the same if
    // the Instance is moved.
    std::unique_ptr<Worker> worker = std::make_unique<Worker>();
    std::unique_ptr<LV2_Worker_Schedule> schedule;
    // Sized once to the port count before any port is connected. Resizing it afterwards could move
    // the floats the plug-in points at.
    std::vector<float> controls;
    // The unique_ptr elements keep each block and atom buffer in place while these vectors grow
    // during connection.
    std::vector<std::unique_ptr<Block>> scratch;
    std::vector<std::unique_ptr<AtomBuffer>> atomsIn, atomsOut;
};

// Classifies every port and gives each one a starting value. Audio is tested first, then control,
// atom and CV, so a port is classed by the first of these types it has.
std::vector<Port> readPorts (LilvWorld* world, const LilvPlugin* plugin)
{
    // Every node made here is freed before the function returns.
    const auto uri = [world] (const char* text) { return lilv_new_uri (world, text); };
    auto* audio = uri (LV2_CORE__AudioPort);
    auto* control = uri (LV2_CORE__ControlPort);
    auto* cv = uri (LV2_CORE__CVPort);
    auto* atom = uri (LV2_ATOM__AtomPort);
    auto* input = uri (LV2_CORE__InputPort);
    auto* sideChain = uri (LV2_CORE_PREFIX "isSideChain");

    const auto count = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minima (count), maxima (count), defaults (count);
    // Fills one minimum, maximum and default per port index. The code below treats NaN as "not
    // given".
    lilv_plugin_get_port_ranges_float (plugin, minima.data(), maxima.data(), defaults.data());

    std::vector<Port> ports;
    int audioIns = 0, audioOuts = 0;
    for (uint32_t index = 0; index < count; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, input);
        // Starts as scratchOut, so a port of unknown type keeps that kind and later gets a private
        // zeroed block.
        Port info { PortKind::scratchOut, lilv_node_as_string (lilv_port_get_symbol (plugin, port)), 0.0f };
        if (lilv_port_is_a (plugin, port, audio))
        {
            // A side-chain audio input reads silence and takes no channel number. Outputs are not
            // tested for side-chain, so they count as ordinary outputs.
            if (isInput && lilv_port_has_property (plugin, port, sideChain))
                info.kind = PortKind::silentIn;
            else
            {
                info.kind = isInput ? PortKind::audioIn : PortKind::audioOut;
                // Example: ports in L, side-chain, in R, out L, out R give input channels 0 and 1
                // and output channels 0 and 1, with the side-chain skipped.
                info.channel = isInput ? audioIns++ : audioOuts++;
            }
        }
        else if (lilv_port_is_a (plugin, port, control))
            info.kind = isInput ? PortKind::controlIn : PortKind::controlOut;
        else if (lilv_port_is_a (plugin, port, atom))
            info.kind = isInput ? PortKind::atomIn : PortKind::atomOut;
        else if (lilv_port_is_a (plugin, port, cv))
            info.kind = isInput ? PortKind::silentIn : PortKind::scratchOut;
        else
            std::fprintf (stderr, "port %s has a type this host does not know; it gets a silent buffer\n", info.symbol.c_str());

        // Falls back to the minimum, then to 0: a port with no default and a minimum of 20 starts
        // at 20, and one with neither starts at 0. Every port gets a value, though only control
        // ports use it.
        info.value = defaults[index];
        if (std::isnan (info.value))
            info.value = std::isnan (minima[index]) ? 0.0f : minima[index];
        ports.push_back (info);
    }

    for (auto* node : { audio, control, cv, atom, input, sideChain })
        lilv_node_free (node);
    return ports;
}

int countPorts (const std::vector<Port>& ports, PortKind kind)
{
    // Side-chain inputs are silentIn, so they never count as audio inputs here.
    return (int) std::count_if (ports.begin(), ports.end(), [kind] (const Port& port) { return port.kind == kind; });
}
} // namespace

// Exit status is 2 for usage errors, an unknown control or a --dual-mono mismatch; 1 for a plug-in
// that is not installed, has no audio output or fails to instantiate; 3 for a required feature the
// host lacks; otherwise whatever PeerMethod::run returns.
int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [-t SECONDS] [-k STAGES] [--dual-mono] [-c SYMBOL VALUE]... PLUGIN_URI\n"
                              "       %s [-t SECONDS] --null\n",
                      argv[0], argv[0]);
        return 2;
    }

    // Stage s reads channels[s] and writes channels[s + 1].
    const auto stages = options.null ? 1 : options.stages;
    // Holds stages + 1 stereo blocks. Input goes into channels.front() and the result is read from
    // channels.back(). With -k 3 there are 4 blocks, and stage 2 writes channels[3].
    std::vector<std::array<Block, 2>> channels ((size_t) stages + 1);
    // Value-initialised zeros, shared by every input that must stay silent. No output is ever
    // connected to it.
    const auto silence = std::make_unique<Block>();
    // With --null the RESULT line shows k=0 and per_stage=0. For a plug-in, per_stage is set again
    // once --dual-mono has been checked.
    PeerMethod::Target target { options.null ? "null" : options.uri,
                                options.null ? 0 : stages,
                                options.null ? 0 : 1,
                                { channels.front()[0].data(), channels.front()[1].data() },
                                { channels.back()[0].data(), channels.back()[1].data() },
                                {} };

    if (options.null)
    {
        std::printf ("plug-in: none, the host copies input to output\n");
        // With one stage there are exactly two blocks, so this copy is the whole processing and
        // the output equals the input.
        target.processBlock = [&channels] { channels[1] = channels[0]; };
        return PeerMethod::run (target, options.seconds);
    }

    auto* world = lilv_world_new();
    lilv_world_load_all (world);
    auto* uriNode = lilv_new_uri (world, options.uri.c_str());
    // Looks the URI up among all installed plug-ins. The node is freed right away because only the
    // plug-in pointer is kept.
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "no LV2 plug-in %s is installed\n", options.uri.c_str());
        return 1;
    }

    auto ports = readPorts (world, plugin);
    const auto audioIns = countPorts (ports, PortKind::audioIn), audioOuts = countPorts (ports, PortKind::audioOut);
    // A plug-in with no audio input is still accepted; its stages simply ignore the incoming
    // audio.
    if (audioOuts == 0)
    {
        std::fprintf (stderr, "%s has no audio output\n", options.uri.c_str());
        return 1;
    }
    if (options.dualMono && (audioIns != 1 || audioOuts != 1))
    {
        std::fprintf (stderr, "--dual-mono needs a plug-in with one audio input and one output\n");
        return 2;
    }
    const auto instancesPerStage = options.dualMono ? 2 : 1;
    // A plug-in with a single audio output writes only channel 0. Without --dual-mono, the right
    // channel is therefore copied past each stage.
    const auto rightPassesThrough = ! options.dualMono && audioOuts == 1;
    target.instancesPerStage = instancesPerStage;

    // Applied to the shared port list before any instance exists, so every instance of every stage
    // starts with the same settings. A symbol that is not a control input stops the program with
    // status 2.
    for (const auto& [symbol, value] : options.controls)
    {
        const auto port = std::find_if (ports.begin(), ports.end(), [&] (const Port& p) { return p.symbol == symbol; });
        if (port == ports.end() || port->kind != PortKind::controlIn)
        {
            std::fprintf (stderr, "%s has no control input %s\n", options.uri.c_str(), symbol.c_str());
            return 2;
        }
        port->value = value;
    }

    // What the host offers: URIDs, a log, the options of the fixed block length, a worker.
    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUrid };
    LV2_Log_Log log { nullptr, logFormatted, logMessage };
    // The options point at these values rather than copying them, so they are named locals that
    // outlive every instance.
    const auto blockLength = (int32_t) blockSize, sequenceSize = (int32_t) atomCapacity;
    const auto rate = (float) PeerMethod::sampleRate;
    const auto intType = mapUri (nullptr, LV2_ATOM__Int), floatType = mapUri (nullptr, LV2_ATOM__Float);
    // Every bound of the block length is 512, because every run gets exactly 512 frames. The
    // all-zero entry ends the list.
    LV2_Options_Option blockOptions[] {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    // The three block-length features carry no data; their presence alone is the promise.
    LV2_Feature mapFeature { LV2_URID__map, &map }, unmapFeature { LV2_URID__unmap, &unmap }, logFeature { LV2_LOG__log, &log },
        optionsFeature { LV2_OPTIONS__options, blockOptions }, boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        fixedFeature { LV2_BUF_SIZE__fixedBlockLength, nullptr }, powerOf2Feature { LV2_BUF_SIZE__powerOf2BlockLength, nullptr };
    // The URIs a plug-in may require. hardRTCapable, isLive and inPlaceBroken are accepted without
    // a feature being passed. inPlaceBroken holds because each audio output goes to the next
    // stage's block or a scratch block, never to a buffer an input reads.
    const std::vector<std::string> offered { LV2_URID__map,
                                             LV2_URID__unmap,
                                             LV2_LOG__log,
                                             LV2_OPTIONS__options,
                                             LV2_BUF_SIZE__boundedBlockLength,
                                             LV2_BUF_SIZE__fixedBlockLength,
                                             LV2_BUF_SIZE__powerOf2BlockLength,
                                             LV2_WORKER__schedule,
                                             LV2_CORE__hardRTCapable,
                                             LV2_CORE__isLive,
                                             LV2_CORE__inPlaceBroken };

    auto* required = lilv_plugin_get_required_features (plugin);
    auto missing = false;
    // Every missing feature is reported before giving up, not just the first one.
    LILV_FOREACH (nodes, i, required)
    {
        const std::string feature = lilv_node_as_uri (lilv_nodes_get (required, i));
        if (std::find (offered.begin(), offered.end(), feature) == offered.end())
        {
            std::fprintf (stderr, "%s needs %s, which this host does not offer\n", options.uri.c_str(), feature.c_str());
            missing = true;
        }
    }
    lilv_nodes_free (required);
    if (missing)
        return 3;

    const auto sequenceType = mapUri (nullptr, LV2_ATOM__Sequence), chunkType = mapUri (nullptr, LV2_ATOM__Chunk);
    // Instances are ordered stage by stage: stage * instancesPerStage + slot. With -k 2
    // --dual-mono, index 3 is stage 1's right-channel instance.
    std::vector<Instance> instances ((size_t) (stages * instancesPerStage));
    for (int stage = 0; stage < stages; ++stage)
    {
        for (int slot = 0; slot < instancesPerStage; ++slot)
        {
            auto& instance = instances[(size_t) (stage * instancesPerStage + slot)];
            // The schedule points at this instance's own Worker, so work scheduled by one instance
            // is answered to that instance alone.
            instance.schedule.reset (new LV2_Worker_Schedule { instance.worker.get(), Worker::schedule });
            LV2_Feature workerFeature { LV2_WORKER__schedule, instance.schedule.get() };
            const LV2_Feature* features[] { &mapFeature, &unmapFeature, &logFeature, &optionsFeature, &boundedFeature,
                                            &fixedFeature, &powerOf2Feature, &workerFeature, nullptr };
            instance.lilv = lilv_plugin_instantiate (plugin, PeerMethod::sampleRate, features);
            if (instance.lilv == nullptr)
            {
                std::fprintf (stderr, "%s could not be instantiated\n", options.uri.c_str());
                return 1;
            }
            // The worker needs the plug-in's own handle to call work and work_response. The
            // extension data is null when the plug-in offers no worker interface.
            instance.worker->instance = lilv_instance_get_handle (instance.lilv);
            instance.worker->interface =
                static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance.lilv, LV2_WORKER__interface));

            instance.controls.resize (ports.size());
            for (uint32_t index = 0; index < ports.size(); ++index)
            {
                const auto& port = ports[index];
                // In dual-mono each slot takes its own channel, slot 0 left and slot 1 right;
                // otherwise the port's own audio index decides.
                const auto channel = options.dualMono ? slot : port.channel;
                void* buffer = nullptr;
                switch (port.kind)
                {
                    case PortKind::audioIn:
                        // Only two channels exist, so a third or later main input reads silence.
                        buffer = channel < 2 ? channels[(size_t) stage][(size_t) channel].data() : silence->data();
                        break;
                    case PortKind::audioOut:
                        // A third or later output writes to a private block that nothing reads.
                        if (channel < 2)
                            buffer = channels[(size_t) stage + 1][(size_t) channel].data();
                        else
                            buffer = instance.scratch.emplace_back (std::make_unique<Block>())->data();
                        break;
                    case PortKind::silentIn:
                        buffer = silence->data();
                        break;
                    case PortKind::scratchOut:
                        buffer = instance.scratch.emplace_back (std::make_unique<Block>())->data();
                        break;
                    case PortKind::controlIn:
                    case PortKind::controlOut:
                        // Control outputs get a slot as well, started at their value from
                        // readPorts, so the plug-in always has somewhere to write.
                        instance.controls[index] = port.value;
                        buffer = &instance.controls[index];
                        break;
                    case PortKind::atomIn:
                        buffer = instance.atomsIn.emplace_back (std::make_unique<AtomBuffer>())->sequence();
                        break;
                    case PortKind::atomOut:
                        buffer = instance.atomsOut.emplace_back (std::make_unique<AtomBuffer>())->sequence();
                        break;
                }
                lilv_instance_connect_port (instance.lilv, index, buffer);
            }
            // Activated only after every port has been connected.
            lilv_instance_activate (instance.lilv);
        }
    }

    const char* channelNote = "";
    if (options.dualMono)
        channelNote = ", one instance per channel";
    else if (rightPassesThrough)
        channelNote = ", the left channel processed and the right passed through";
    auto* name = lilv_plugin_get_name (plugin);
    std::printf ("plug-in: %s (%s), %d audio in, %d audio out%s\n", lilv_node_as_string (name), options.uri.c_str(), audioIns,
                 audioOuts, channelNote);
    lilv_node_free (name);
    for (const auto& [symbol, value] : options.controls)
        std::printf ("control: %s = %g\n", symbol.c_str(), (double) value);

    // One call carries one block through all stages in order: stage s reads what stage s - 1 wrote
    // into channels[s] during this same call.
    target.processBlock = [&] {
        for (int stage = 0; stage < stages; ++stage)
        {
            for (int slot = 0; slot < instancesPerStage; ++slot)
            {
                auto& instance = instances[(size_t) (stage * instancesPerStage + slot)];
                for (auto& atoms : instance.atomsIn)
                {
                    auto* sequence = atoms->sequence();
                    // Each input sequence is reset to empty before every run; a size covering only
                    // the body header means no events.
                    sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
                    sequence->atom.type = sequenceType;
                    sequence->body.unit = 0;
                    sequence->body.pad = 0;
                }
                for (auto& atoms : instance.atomsOut)
                {
                    // Before each run, an output sequence is told its room, the capacity minus the
                    // atom header, typed Chunk. The plug-in overwrites these fields with what it
                    // wrote, so they must be set again every block.
                    atoms->sequence()->atom.size = atomCapacity - sizeof (LV2_Atom);
                    atoms->sequence()->atom.type = chunkType;
                }
                lilv_instance_run (instance.lilv, blockSize);
                // Worker responses reach the instance after its run and before the next instance
                // runs.
                instance.worker->afterRun();
            }
            // Done after the stage's instances have run. Copying the whole right block carries it
            // unchanged from channels[s] to channels[s + 1].
            if (rightPassesThrough)
                channels[(size_t) stage + 1][1] = channels[(size_t) stage][1];
        }
    };
    // Gives 0 or 4, which becomes the exit status after cleanup.
    const auto status = PeerMethod::run (target, options.seconds);

    for (auto& instance : instances)
    {
        // Every instance is deactivated and freed before the world is freed.
        lilv_instance_deactivate (instance.lilv);
        lilv_instance_free (instance.lilv);
    }
    lilv_world_free (world);
    return status;
}
