// A small Windows VST3 host: loads the built module with LoadLibrary as a host does, checks
// what its factory publishes, processes audio through it and round-trips its state. It links
// nothing of the plug-in, only the VST3 SDK's interfaces, and is run under Wine by the tests.
//
// Usage: WellenbildmeisterWindowsHost.exe <module .vst3 bundle folder> <reference file>
// Prints one line per failed check and closes with "N passed, N failed".

#include "ProductInfo.h"
#include "ReferenceCase.h"

#include <windows.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/vsttypes.h>
#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
using reference_case::numChannels;
using reference_case::numSamples;

//==============================================================================
struct Checks
{
    // Counts every check made through expect, including those made by the equal overloads; main
    // prints both totals at the end and returns failure if failed is above zero.
    int passed = 0;
    int failed = 0;

    // Returns ok unchanged so callers can guard the steps that depend on a check, as in "if (!
    // checks.expect (...)) return;". Only failures are printed, one line each.
    bool expect (bool ok, const std::string& what)
    {
        if (ok)
            ++passed;
        else
        {
            ++failed;
            std::printf ("FAILED: %s\n", what.c_str());
        }
        return ok;
    }

    // Callers wrap C strings in std::string so that this overload is chosen. With bare char
    // pointers the template below would compare addresses, and std::to_string has no overload for
    // pointers.
    bool equal (const std::string& actual, const std::string& expected, const std::string& what)
    {
        return expect (actual == expected, what + ": \"" + actual + "\", expected \"" + expected + "\"");
    }

    // Casts expected to the type of actual so that a literal such as 2, or an enumerator such as
    // kResultOk, compares in the same type as a tresult or an int32. The message prints both
    // values as decimal numbers.
    template <typename Number, typename Expected>
    bool equal (Number actual, Expected expected, const std::string& what)
    {
        return expect (actual == static_cast<Number> (expected),
                       what + ": " + std::to_string (actual) + ", expected " + std::to_string (static_cast<Number> (expected)));
    }
};

// Shared by every function in this file and by Module's destructor, so checks made during teardown
// are counted too.
Checks checks;

// The published texts are ASCII; anything else shows as '?'.
template <typename Char>
std::string toAscii (const Char* text)
{
    // Casting to unsigned sends a negative plain char to a huge value, so any non-ASCII byte or
    // UTF-16 unit becomes '?'. The loop stops at the first zero, so text must be terminated.
    std::string result;
    for (; *text != 0; ++text)
        result += (unsigned) *text < 128 ? (char) *text : '?';
    return result;
}

// Writes each byte as two uppercase hex digits, with a space before every byte but the first; {
// 0x01, 0xEF } gives "01 EF". digits holds 4 chars: space, two digits and the terminator.
std::string hex (const char* bytes, size_t size)
{
    std::string result;
    char digits[4];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf (digits, sizeof (digits), i == 0 ? "%02X" : " %02X", (unsigned) (unsigned char) bytes[i]);
        result += digits;
    }
    return result;
}

// Class IDs in the Windows (COM) layout: the first word little-endian, the second as two
// little-endian halves, then the manufacturer and plug-in codes as characters.
using ClassId = std::array<char, 16>;

// Matched byte for byte against class 0 and passed to createInstance to make the audio component.
constexpr ClassId componentClassId { '\x01', '\xEF', '\xCD', '\xAB', '\x82', '\x91', '\xEB', '\xFA', 'V', 'r', 'l', 'a', 'T', 'r', 'v', 'l' };
// Expected at class 1 and as the ID the component reports through getControllerClassId.
constexpr ClassId controllerClassId { '\x01', '\xEF', '\xCD', '\xAB', '\x34', '\x12', '\xCD', '\xAB', 'V', 'r', 'l', 'a', 'T', 'r', 'v', 'l' };

// Compares all 16 bytes, so actual must point to at least 16 readable bytes; TUID and the cid
// fields are exactly that size.
bool sameId (const char* actual, const ClassId& expected) { return std::memcmp (actual, expected.data(), expected.size()) == 0; }

//==============================================================================
// The host objects the module talks to. They live on the stack for the whole run, so their
// reference counts are nominal. Like every COM-style interface they are never deleted through
// an interface pointer, so the SDK's interfaces need no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <typename Interface>
class StackObject : public Interface
{
public:
    // Answers only for FUnknown and the one interface the object implements, and hands out this
    // without adding a reference. Any other ID clears obj and returns kNoInterface.
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid) || FUnknownPrivate::iidEqual (interfaceId, Interface::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Both counts are fixed at 1 and nothing is ever freed, because the objects are owned by the
    // stack or by a vector, not by their reference count.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Passed to both initialize calls as the context; it offers a name and refuses to create objects
// for the plug-in.
class HostApplication : public StackObject<Vst::IHostApplication>
{
public:
    // Each char is widened into a String128 unit, terminator included; the text is 31 units with
    // the terminator, well within the 128 available.
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "Wellenbildmeister Windows host";
        std::copy (std::begin (text), std::end (text), name);
        return kResultOk;
    }
    // Clears obj and returns kResultFalse, so a plug-in that asks the host for a message or
    // attribute list gets none.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

// A queue holding a single point. Its sample offset is 0, so the value applies from the first
// sample of the block it comes with.
class ParamValueQueue : public StackObject<Vst::IParamValueQueue>
{
public:
    ParamValueQueue (Vst::ParamID parameterId, Vst::ParamValue value)
        : id (parameterId)
        , point (value)
    {
    }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    // Only index 0 exists, matching getPointCount; any other index is refused and leaves
    // sampleOffset and value untouched.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index != 0)
            return kResultFalse;
        sampleOffset = 0;
        value = point;
        return kResultTrue;
    }
    // The queue is input only; the plug-in cannot add points to it.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::ParamID id;
    Vst::ParamValue point;
};

// The inputParameterChanges handed to process: one queue per parameter, in the order add was
// called.
class ParameterChanges : public StackObject<Vst::IParameterChanges>
{
public:
    // Call add only before the changes reach the plug-in: getParameterData returns pointers into
    // the vector, and a reallocation would leave them dangling.
    void add (Vst::ParamID id, Vst::ParamValue value) { queues.emplace_back (id, value); }
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    // Negative or past-the-end indices give nullptr, not an out-of-range access.
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }
    // Refused with nullptr, because these changes only ever carry values from host to plug-in.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

private:
    // Stored by value; each element's own queryInterface and reference count work only while it
    // stays at one address.
    std::vector<ParamValueQueue> queues;
};

#pragma GCC diagnostic pop

// Lives at namespace scope, so it outlives every component and controller that holds a pointer to
// it.
HostApplication hostApplication;

//==============================================================================
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    // Returns nullptr for a null object or an interface it refuses. On success the pointer carries
    // a reference that the caller must give back with release.
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// Takes the pointer by reference and clears it, so calling release again on the same member does
// nothing.
template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

using Signal = std::vector<std::vector<float>>; // per channel

// The three signals in the order the reference file stores them.
struct Reference
{
    Signal input, setOutput, restoredOutput;
};

// Returns false on a short file or a header that differs in any byte, including channel or sample
// counts. Bytes after the last signal are ignored.
bool readReference (const char* path, Reference& reference)
{
    std::ifstream file (path, std::ios::binary);
    reference_case::FileHeader header, expected;
    // A default-built FileHeader holds the magic and this build's counts, so the whole header is
    // checked in one memcmp.
    if (! file.read (reinterpret_cast<char*> (&header), sizeof (header))
        || std::memcmp (&header, &expected, sizeof (header)) != 0)
        return false;

    // Each signal is planar: all of channel 0, then all of channel 1. The floats are read in the
    // machine's own byte order.
    for (auto* signal : { &reference.input, &reference.setOutput, &reference.restoredOutput })
    {
        // Resizes every channel to numSamples before reading, so read fills the vector's storage
        // exactly.
        signal->assign (numChannels, std::vector<float> ((size_t) numSamples));
        for (auto& channel : *signal)
            if (! file.read (reinterpret_cast<char*> (channel.data()), (std::streamsize) (channel.size() * sizeof (float))))
                return false;
    }
    return true;
}

// How far the module's output lies from the Linux engine's.
void compareWithLinux (const Signal& actual, const Signal& expected, const std::string& what)
{
    // Only samples whose bits differ count toward differing and largest. largest stays 0 when all
    // match.
    double largest = 0.0;
    long differing = 0;
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = actual[(size_t) ch][(size_t) i];
            const auto e = expected[(size_t) ch][(size_t) i];
            // A bitwise test: 0.0 and -0.0 count as different, while a NaN matches an identical
            // NaN.
            if (std::memcmp (&a, &e, sizeof (float)) != 0)
            {
                ++differing;
                largest = std::max (largest, std::abs ((double) a - (double) e));
            }
        }

    // The total is 2 × 94 × 512 = 96256, so a single changed sample prints "1 of 96256".
    std::printf ("%s: %ld of %d samples differ from the Linux engine's output, largest difference %.3g\n",
                 what.c_str(), differing, numChannels * numSamples, largest);
    // Passes only when every sample is bit-identical; no tolerance is allowed.
    checks.expect (differing == 0, what + " is identical to the Linux engine's output");
}

//==============================================================================
class Module
{
public:
    // If LoadLibrary fails, every pointer stays null, so loaded() is false and the destructor has
    // nothing to undo.
    explicit Module (const std::string& bundle)
    {
        // The bundle folder's last path component is also the DLL's file name. With no slash at
        // all, find_last_of gives npos, npos + 1 wraps to 0, and the whole string is used.
        const auto name = bundle.substr (bundle.find_last_of ("/\\") + 1);
        // For ".\\X.vst3" the path becomes ".\\X.vst3\\Contents\\x86_64-win\\X.vst3".
        const auto path = bundle + "\\Contents\\x86_64-win\\" + name;
        handle = LoadLibraryA (path.c_str());
        // The message is built after LoadLibraryA returns, so GetLastError reports that call's
        // error.
        if (! checks.expect (handle != nullptr, "LoadLibrary " + path + " (error " + std::to_string (GetLastError()) + ")"))
            return;

        // Goes through void* to convert GetProcAddress's generic FARPROC into the exported
        // function's type.
        initDll = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (handle, "InitDll")));
        exitDll = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (handle, "ExitDll")));
        getPluginFactory = reinterpret_cast<GetFactoryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "GetPluginFactory")));
        // One combined check; loaded() still depends on GetPluginFactory alone.
        checks.expect (initDll != nullptr && exitDll != nullptr && getPluginFactory != nullptr,
                       "the module exports InitDll, ExitDll and GetPluginFactory");
    }

    // ExitDll runs before FreeLibrary, while the module's code is still mapped.
    ~Module()
    {
        if (exitDll != nullptr)
            checks.expect (exitDll(), "ExitDll returns true");
        if (handle != nullptr)
            checks.expect (FreeLibrary (handle) != 0, "FreeLibrary");
    }

    // main calls initDll only when this is true.
    bool loaded() const { return getPluginFactory != nullptr; }

    HMODULE handle = nullptr;
    bool (*initDll)() = nullptr;
    bool (*exitDll)() = nullptr;
    GetFactoryProc getPluginFactory = nullptr;
};

// Checks the factory-wide information, the flags value and that exactly two classes are published.
void checkFactoryInformation (IPluginFactory& factory)
{
    PFactoryInfo info {};
    checks.equal (factory.getFactoryInfo (&info), kResultOk, "getFactoryInfo");
    checks.equal (std::string (info.vendor), std::string ("Ruvod Iziz"), "factory vendor");
    checks.equal (std::string (info.url), std::string (productInfo::website), "factory URL");
    checks.equal (std::string (info.email), std::string(), "factory e-mail");
    // The flags must be kUnicode alone, so the module claims to provide the Unicode class
    // information that checkClassEntries reads through IPluginFactory3.
    checks.equal (info.flags, PFactoryInfo::kUnicode, "factory flags");
    checks.equal (factory.countClasses(), 2, "countClasses");
}

void checkClassEntries (IPluginFactory& factory)
{
    // Holds a reference to one of the two namespace-scope IDs, so no ID is copied.
    struct Expected
    {
        const ClassId& id;
        const char* category;
    };
    // Index 0 must be the audio component and index 1 the controller; order matters.
    const Expected entries[] { { componentClassId, kVstAudioEffectClass }, { controllerClassId, kVstComponentControllerClass } };

    // Both interfaces are asked of the same factory object, and the references they carry are
    // given back at the end.
    auto* factory2 = queryFrom<IPluginFactory2> (&factory);
    auto* factory3 = queryFrom<IPluginFactory3> (&factory);
    if (! checks.expect (factory2 != nullptr && factory3 != nullptr, "the factory offers IPluginFactory2 and IPluginFactory3"))
        return;

    // The bound 2 matches the countClasses value checked above and the size of entries.
    for (int32 index = 0; index < 2; ++index)
    {
        const auto& expected = entries[index];
        const auto entry = "class " + std::to_string (index);

        // The same fields are checked through all three factory versions, since a host may use any
        // of them.
        PClassInfo info {};
        checks.equal (factory.getClassInfo (index, &info), kResultOk, entry + " getClassInfo");
        checks.expect (sameId (info.cid, expected.id), entry + " class ID " + hex (info.cid, 16) + ", expected " + hex (expected.id.data(), 16));
        checks.equal (info.cardinality, PClassInfo::kManyInstances, entry + " cardinality");
        checks.equal (std::string (info.category), std::string (expected.category), entry + " category");
        checks.equal (std::string (info.name), std::string ("Divorarorez Odurodavodivuvuva"), entry + " name");

        PClassInfo2 info2 {};
        checks.equal (factory2->getClassInfo2 (index, &info2), kResultOk, entry + " getClassInfo2");
        checks.expect (sameId (info2.cid, expected.id), entry + " getClassInfo2 class ID");
        checks.equal (info2.cardinality, PClassInfo::kManyInstances, entry + " getClassInfo2 cardinality");
        checks.equal (std::string (info2.category), std::string (expected.category), entry + " getClassInfo2 category");
        checks.equal (std::string (info2.name), std::string ("Divorarorez Odurodavodivuvuva"), entry + " getClassInfo2 name");
        checks.equal (info2.classFlags, 0, entry + " class flags");
        checks.equal (std::string (info2.subCategories), std::string ("Fx|EQ"), entry + " sub-categories");
        checks.equal (std::string (info2.vendor), std::string ("Ruvod Iziz"), entry + " vendor");
        checks.equal (std::string (info2.version), std::string ("1.0.0"), entry + " version");
        checks.equal (std::string (info2.sdkVersion), std::string (kVstVersionString), entry + " SDK version");

        // In PClassInfoW, cid, category and subCategories are 8-bit strings, while name, vendor,
        // version and sdkVersion are UTF-16 and go through toAscii.
        PClassInfoW infoW {};
        checks.equal (factory3->getClassInfoUnicode (index, &infoW), kResultOk, entry + " getClassInfoUnicode");
        checks.expect (sameId (infoW.cid, expected.id), entry + " getClassInfoUnicode class ID");
        checks.equal (infoW.cardinality, PClassInfo::kManyInstances, entry + " getClassInfoUnicode cardinality");
        checks.equal (std::string (infoW.category), std::string (expected.category), entry + " getClassInfoUnicode category");
        checks.equal (toAscii (infoW.name), std::string ("Divorarorez Odurodavodivuvuva"), entry + " getClassInfoUnicode name");
        checks.equal (infoW.classFlags, 0, entry + " getClassInfoUnicode class flags");
        checks.equal (std::string (infoW.subCategories), std::string ("Fx|EQ"), entry + " getClassInfoUnicode sub-categories");
        checks.equal (toAscii (infoW.vendor), std::string ("Ruvod Iziz"), entry + " getClassInfoUnicode vendor");
        checks.equal (toAscii (infoW.version), std::string ("1.0.0"), entry + " getClassInfoUnicode version");
        checks.equal (toAscii (infoW.sdkVersion), std::string (kVstVersionString), entry + " getClassInfoUnicode SDK version");
    }

    // Released in reverse order of the queries.
    factory3->release();
    factory2->release();
}

void checkCreateInstanceRefusals (IPluginFactory& factory)
{
    // Flipping the lowest bit of the last byte gives an ID one bit away from the component's,
    // which the module must not mistake for it.
    auto otherId = componentClassId;
    otherId[15] ^= 1;
    const TUID zeroIid {};

    struct Case
    {
        const char* name;
        const char* classId;
        const char* interfaceId;
        tresult expected;
    };
    // Each case pairs a bad argument with the exact tresult this module is expected to return.
    const Case cases[] {
        { "an unknown class ID", otherId.data(), Vst::IComponent::iid, kNoInterface },
        { "no class ID", nullptr, Vst::IComponent::iid, kInvalidArgument },
        { "an all-zero interface ID", componentClassId.data(), zeroIid, kInvalidArgument },
        { "an interface the class does not offer", controllerClassId.data(), Vst::IAudioProcessor::iid, kNoInterface },
    };

    for (const auto& c : cases)
    {
        // obj starts non-null, so the check that createInstance clears it can fail.
        void* object = &hostApplication;
        const auto result = factory.createInstance (c.classId, c.interfaceId, &object);
        checks.equal (result, c.expected, std::string ("createInstance with ") + c.name);
        checks.expect (object == nullptr, std::string ("createInstance with ") + c.name + " returns no object");
        // If the module still hands back an object, its reference is released so it does not
        // outlive the test.
        if (object != nullptr)
            static_cast<FUnknown*> (object)->release();
    }
}

//==============================================================================
// One audio component with its edit controller, connected to each other as hosts do.
class Plugin
{
public:
    // Any failed step returns early and leaves the later members null; ready() reports that, and
    // the destructor skips what was never created.
    explicit Plugin (IPluginFactory& factory)
    {
        void* object = nullptr;
        if (! checks.equal (factory.createInstance (componentClassId.data(), Vst::IComponent::iid, &object), kResultOk,
                            "createInstance of the audio component"))
            return;
        component = static_cast<Vst::IComponent*> (object);
        checks.equal (component->initialize (&hostApplication), kResultOk, "component initialize");

        TUID controllerId {};
        checks.equal (component->getControllerClassId (controllerId), kResultOk, "getControllerClassId");
        // The controller is created from the ID the component reports, as a host does, not from
        // the constant; this check ties the two together.
        checks.expect (sameId (controllerId, controllerClassId), "the component names the controller's class ID " + hex (controllerId, 16));

        object = nullptr;
        if (! checks.equal (factory.createInstance (controllerId, Vst::IEditController::iid, &object), kResultOk,
                            "createInstance of the edit controller"))
            return;
        controller = static_cast<Vst::IEditController*> (object);
        checks.equal (controller->initialize (&hostApplication), kResultOk, "controller initialize");

        // Three references are added here, and the destructor releases each.
        processor = queryFrom<Vst::IAudioProcessor> (component);
        componentConnection = queryFrom<Vst::IConnectionPoint> (component);
        controllerConnection = queryFrom<Vst::IConnectionPoint> (controller);
        if (checks.expect (processor != nullptr && componentConnection != nullptr && controllerConnection != nullptr,
                           "the component offers IAudioProcessor and both offer IConnectionPoint"))
        {
            // Connected in both directions so each side can send messages to the other.
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }
    }

    // Tears down in reverse: disconnect, release the queried interfaces, then terminate and
    // release the controller before the component.
    ~Plugin()
    {
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
        release (controllerConnection);
        release (componentConnection);
        release (processor);
        // terminate comes before the final release, while the object is still alive.
        if (controller != nullptr)
            controller->terminate();
        release (controller);
        if (component != nullptr)
            component->terminate();
        release (component);
    }

    // controllerConnection can only be non-null if the controller was created, so this covers both
    // objects.
    bool ready() const { return processor != nullptr && controllerConnection != nullptr; }

    // The host's parameter IDs by the names the controller publishes.
    std::map<std::string, Vst::ParamID> parameterIds() const
    {
        // Parameters whose info cannot be read are skipped. If two share a title, the later ID
        // replaces the earlier one.
        std::map<std::string, Vst::ParamID> ids;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == kResultOk)
                ids[toAscii (info.title)] = info.id;
        }
        return ids;
    }

    // Runs the input in blocks as a host's audio thread does; the changes go with the first block.
    Signal process (const Signal& input, Vst::IParameterChanges& firstBlockChanges)
    {
        // The setup matches EngineReference's prepareToPlay values, 48000 Hz and 512-sample
        // blocks, so both engines run the same blocks.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, reference_case::blockSize, reference_case::sampleRate };
        checks.equal (processor->setupProcessing (setup), kResultOk, "setupProcessing");
        Vst::SpeakerArrangement stereoIn = Vst::SpeakerArr::kStereo, stereoOut = Vst::SpeakerArr::kStereo;
        // kResultTrue is required: the plug-in must accept stereo in and stereo out.
        checks.equal (processor->setBusArrangements (&stereoIn, 1, &stereoOut, 1), kResultTrue, "setBusArrangements stereo");
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        // Activation order: setupProcessing, bus layout, buses, setActive, then setProcessing.
        // Teardown at the end of this method runs in reverse.
        checks.equal (component->setActive (true), kResultOk, "setActive");
        processor->setProcessing (true);

        // The plug-in writes each block straight into this signal through outPointers.
        Signal output (numChannels, std::vector<float> ((size_t) numSamples));
        ParameterChanges noChanges;
        // Input is copied into scratch space because channelBuffers32 is non-const, so a plug-in
        // may write into its input.
        std::vector<float> inBlock ((size_t) (numChannels * reference_case::blockSize));
        std::array<float*, numChannels> inPointers {}, outPointers {};
        bool allProcessed = true;

        // numSamples is 94 × 512, so every block is full and none runs past the end.
        for (int start = 0; start < numSamples; start += reference_case::blockSize)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                inPointers[(size_t) ch] = inBlock.data() + ch * reference_case::blockSize;
                std::copy_n (input[(size_t) ch].data() + start, reference_case::blockSize, inPointers[(size_t) ch]);
                // For start = 512, channel 1's output pointer is output[1].data() + 512.
                outPointers[(size_t) ch] = output[(size_t) ch].data() + start;
            }

            Vst::AudioBusBuffers inBus, outBus;
            inBus.numChannels = numChannels;
            inBus.channelBuffers32 = inPointers.data();
            outBus.numChannels = numChannels;
            outBus.channelBuffers32 = outPointers.data();

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = reference_case::blockSize;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            // Only the first block carries the settings; the rest get an empty list, matching
            // EngineReference, where every value is set before the first processBlock.
            data.inputParameterChanges = start == 0 ? &firstBlockChanges : &noChanges;
            // process is called before the && test, so every block runs even after one fails.
            allProcessed = processor->process (data) == kResultOk && allProcessed;
        }

        checks.expect (allProcessed, "every block processed");
        // Processing is stopped before deactivation, in reverse of the start order.
        processor->setProcessing (false);
        component->setActive (false);
        return output;
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
};

// Copies the stream's whole buffer from its start, whatever the current seek position.
std::string streamBytes (MemoryStream& stream) { return std::string (stream.getData(), (size_t) stream.getSize()); }

void checkAudioAndState (IPluginFactory& factory, const Reference& reference)
{
    // A reference-counted stream that outlives the first Plugin's scope and is read by the second;
    // it is freed with release.
    MemoryStream* saved = new MemoryStream;

    {
        Plugin plugin (factory);
        if (! plugin.ready())
            return;

        const auto ids = plugin.parameterIds();
        ParameterChanges changes;
        // Looked up by the title the host sees, not by the engine's ID, because a host only knows
        // the titles the controller publishes.
        for (const auto& setting : reference_case::settings)
        {
            // A missing title is reported, and that setting is left out of the changes.
            const auto found = ids.find (setting.title);
            if (checks.expect (found != ids.end(), std::string ("the controller lists \"") + setting.title + "\""))
                changes.add (found->second, (double) setting.normalised);
        }

        const auto output = plugin.process (reference.input, changes);
        // Guards against a module that passes audio through unchanged.
        checks.expect (output != reference.input, "the bands change the audio");
        compareWithLinux (output, reference.setOutput, "audio through parameters set by the host");
        // Saved inside the scope, before the Plugin destructor terminates the component.
        checks.equal (plugin.component->getState (saved), kResultOk, "getState");
    }

    const auto savedBytes = streamBytes (*saved);
    // The prefix and parameter element are the ones the engine's saved state is expected to hold.
    checks.expect (savedBytes.compare (0, 4, "VC2!") == 0, "the component state begins with the engine's state");
    checks.expect (savedBytes.find ("<PARAM id=\"b1_used\" value=\"1.0\"/>") != std::string::npos,
                   "the saved state holds band 1 in use");

    {
        Plugin restored (factory);
        if (! restored.ready())
            return;

        // setState reads the stream and moves its position, so it is rewound before each reader.
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        checks.equal (restored.component->setState (saved), kResultOk, "setState on a new instance");
        // The framework's controller takes the values from the shared processor and answers
        // with the SDK base class's "not implemented"; hosts ignore the result.
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        restored.controller->setComponentState (saved);

        // A separate stream, so the new save cannot mix with the saved bytes.
        auto* again = new MemoryStream;
        checks.equal (restored.component->getState (again), kResultOk, "getState after setState");
        // Byte equality proves the restored instance kept every value it was given, not only the
        // ones these settings touch.
        checks.expect (streamBytes (*again) == savedBytes, "the restored instance saves the same bytes");
        again->release();

        // The controller shows the restored values to the host.
        const auto ids = restored.parameterIds();
        // Titles the controller does not list were already reported in the first scope, so they
        // are skipped here.
        for (const auto& setting : reference_case::settings)
        {
            const auto found = ids.find (setting.title);
            if (found != ids.end())
                checks.expect (std::abs (restored.controller->getParamNormalized (found->second) - setting.normalised) < 1.0e-6,
                               std::string ("the controller shows the restored \"") + setting.title + "\"");
        }

        // No changes are sent, so the restored output depends only on the state set above.
        ParameterChanges none;
        compareWithLinux (restored.process (reference.input, none), reference.restoredOutput, "audio after restoring the state");
    }

    // Reached only when both Plugin scopes finish.
    saved->release();
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 marks a usage error, apart from 1 for failed checks.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <module .vst3 bundle folder> <reference file>\n", argv[0]);
        return 2;
    }

    Reference reference;
    // Read before loading the module, so a bad file stops the run before any module code runs.
    if (! checks.expect (readReference (argv[2], reference), std::string ("reading the reference file ") + argv[2]))
        return 1;

    {
        // Scoped so ExitDll and FreeLibrary run, and are counted, before the summary is printed.
        Module module (argv[1]);
        if (module.loaded())
        {
            // InitDll must run before GetPluginFactory; its result is checked but does not stop
            // the run.
            checks.expect (module.initDll(), "InitDll returns true");

            if (auto* factory = module.getPluginFactory())
            {
                checkFactoryInformation (*factory);
                checkClassEntries (*factory);
                checkCreateInstanceRefusals (*factory);
                checkAudioAndState (*factory, reference);
                // GetPluginFactory handed over one reference; after every plug-in object is gone,
                // releasing it must leave a count of 0.
                checks.equal (factory->release(), 0, "the factory is released by its only owner");
            }
            else
                checks.expect (false, "GetPluginFactory returns a factory");
        }
    }

    // The summary is printed even when a check fails.
    std::printf ("%d passed, %d failed\n", checks.passed, checks.failed);
    return checks.failed == 0 ? 0 : 1;
}
