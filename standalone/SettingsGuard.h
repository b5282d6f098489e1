#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Watches over the settings file that the framework's standalone window writes (device
// setup, window place and the equaliser's state), so that settings which cannot be kept are
// not lost without a word. The framework's application keeps the result of its saves to
// itself and deletes its settings before the program could ask; so once the window runs,
// the guard gives the window a settings object of its own with the same file, options and
// values, and makes the final save itself after the application has ended.
class SettingsGuard
{
public:
    explicit SettingsGuard (juce::PropertiesFile::Options options);
    ~SettingsGuard();

    // Takes over the settings of the running standalone window, if there is one, and says on
    // stderr and in a message box when they cannot be written, while the user can still keep
    // the state elsewhere.
    void takeOverFromWindow();

    // Writes what is not saved yet. False, after saying so on stderr, when that failed.
    bool saveAtExit();

private:
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> settings;
};
