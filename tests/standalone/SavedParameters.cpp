// Prints "id=value" for every parameter of the engine state that the standalone program
// saved in its settings file ("filterState"), as a fresh engine loads it (exit status 1 when
// the file holds no such state), or with --defaults those of a fresh engine.

#include "WellenbildmeisterProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <settings file> | --defaults\n";
        return 2;
    }

    WellenbildmeisterProcessor processor;
    if (juce::String (argv[1]) != "--defaults")
    {
        juce::PropertiesFile settings (juce::File (juce::CharPointer_UTF8 (argv[1])), {});
        juce::MemoryBlock state;
        if (! settings.containsKey ("filterState") || ! state.fromBase64Encoding (settings.getValue ("filterState")))
            return 1;
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            std::cout << withId->paramID << "=" << processor.apvts.getRawParameterValue (withId->paramID)->load() << "\n";
    return 0;
}
