// Makes and reads the standalone program's state files and settings file with the real
// engine, for the scripts that drive the program:
//
//   state <file> [id=value ...]     writes the engine's state bytes with those plain values
//                                   (the others at their defaults)
//   values <file>                   prints "id=value" for every parameter after a fresh
//                                   engine has loaded the state bytes in the file
//   get <settings> <key>            prints a settings value (exit 1 when the key is missing)
//   put <settings> <key> <value>    sets a settings value
//   put-state <settings> <file>     stores a state file as "filterState"
//   get-state <settings> <file>     writes the bytes of "filterState" to a file

#include "WellenbildmeisterProcessor.h"

#include <iostream>

namespace
{
juce::PropertiesFile openSettings (const juce::String& path)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = 0;
    return { juce::File (path), options };
}

int makeState (const juce::File& file, const juce::StringArray& assignments)
{
    WellenbildmeisterProcessor processor;
    for (const auto& assignment : assignments)
    {
        auto* parameter = processor.apvts.getParameter (assignment.upToFirstOccurrenceOf ("=", false, false));
        if (parameter == nullptr)
        {
            std::cerr << "no parameter " << assignment << "\n";
            return 2;
        }
        const auto plain = assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return file.replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
}

int printValues (const juce::File& file)
{
    juce::MemoryBlock state;
    if (! file.loadFileAsData (state))
        return 1;

    WellenbildmeisterProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            std::cout << withId->paramID << "=" << processor.apvts.getRawParameterValue (withId->paramID)->load() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    const auto command = args[0];
    args.remove (0);

    if (command == "state" && args.size() >= 1)
        return makeState (juce::File (args[0]), juce::StringArray (args.strings.begin() + 1, args.size() - 1));
    if (command == "values" && args.size() == 1)
        return printValues (juce::File (args[0]));
    if (command == "get" && args.size() == 2)
    {
        auto settings = openSettings (args[0]);
        if (! settings.containsKey (args[1]))
            return 1;
        std::cout << settings.getValue (args[1]) << "\n";
        return 0;
    }
    if (command == "put" && args.size() == 3)
    {
        auto settings = openSettings (args[0]);
        settings.setValue (args[1], args[2]);
        return settings.save() ? 0 : 1;
    }
    if (command == "put-state" && args.size() == 2)
    {
        juce::MemoryBlock state;
        if (! juce::File (args[1]).loadFileAsData (state))
            return 1;
        auto settings = openSettings (args[0]);
        settings.setValue ("filterState", state.toBase64Encoding());
        return settings.save() ? 0 : 1;
    }
    if (command == "get-state" && args.size() == 2)
    {
        auto settings = openSettings (args[0]);
        juce::MemoryBlock state;
        if (! settings.containsKey ("filterState") || ! state.fromBase64Encoding (settings.getValue ("filterState")))
            return 1;
        return juce::File (args[1]).replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
    }

    std::cerr << "unknown command\n";
    return 2;
}
