// libFuzzer entry point: bytes in, played as host calls; abort on any fault that host_session_check finds.
#include "HostSessionCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    // Never shut down: libFuzzer ends the process from inside, after the framework's own
    // statics may already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto fault = host_session_check::check (data, size);
    if (! fault.empty())
    {
        std::fprintf (stderr, "host session fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
