#include "JackMessages.h"

#include <juce_core/juce_core.h>

namespace
{
void discardMessage (const char*) {}

using MessageHandlerSetter = void (*) (void (*) (const char*));
} // namespace

void silenceJackLibraryMessages()
{
    // The framework loads the library by the same names when it lists its JACK devices, so it
    // gets this very copy, with the handlers set. Kept loaded until the program ends.
    static juce::DynamicLibrary library;
    if (! library.open ("libjack.so.0") && ! library.open ("libjack.so"))
        return; // no JACK here: the framework offers no JACK device either

    for (const auto* setterName : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* setter = reinterpret_cast<MessageHandlerSetter> (library.getFunction (setterName)))
            setter (discardMessage);
}
