#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Watches over the settings file that the framework's standalone wrapper writes (device
// setup, window place and the equaliser's state), so that settings which cannot be kept are
// not lost without a word. The framework's application keeps the result of its saves to
// itself and deletes its settings before the program could ask; so once the window runs,
// the guard gives the window a settings object of its own with the same file, options and
// values, and makes the final save itself after the application has ended. Without a
// window, the guard's settings object is the one the plug-in holder uses from the start.
class SettingsGuard
{
public:
    explicit SettingsGuard (juce::PropertiesFile::Options options);
    ~SettingsGuard();

    // Takes over the settings of the running standalone window, if there is one, and says on
    // stderr and in a message box when they cannot be written, while the user can still keep
    // the state elsewhere.
    void takeOverFromWindow();

    // The settings for a plug-in holder that runs without a window; says on stderr when they
    // cannot be written. The guard keeps them until it is deleted.
    juce::PropertiesFile& openWithoutWindow();

    // Writes what is not saved yet. False, after saying so on stderr, when that failed.
    bool saveAtExit();

private:
    // Says on stderr what will be lost when the settings cannot be written, followed by the
    // advice, and returns why; empty when they can be written.
    juce::String reportWriteProblem (const juce::String& advice) const;

    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::String whatIsKept;
};
