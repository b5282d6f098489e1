// libFuzzer entry point: state bytes in, abort on any fault that state_load_check finds.
#include "StateLoadCheck.h"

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
    const auto fault = state_load_check::check (data, size);
    if (! fault.empty())
    {
        std::fprintf (stderr, "state loading fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
