#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The program where it can have no window: the framework's plug-in holder alone, as its
// standalone application would make it, with the same settings file. It opens the audio
// device from the settings (or the default one), restores the equaliser's state, says on
// stderr how it runs and how to end it, and plays until SIGTERM, SIGINT or SIGHUP. Then it
// stores what the application stores on a quit request and at its end: the equaliser's
// state, the device setup and the input muting. Returns the program's exit status: 0, or 1
// when the settings could not be saved. Call on the message thread once the framework is
// initialised.
int runWithoutWindow (const juce::PropertiesFile::Options& settingsOptions);
