#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The settings file as the framework's standalone application opens it: the same options,
// so the file named here is the one the application reads and writes.
juce::PropertiesFile::Options standaloneSettingsOptions();

// The framework starts with empty settings when it cannot read its settings file, and writes
// a fresh file over it when the program ends. Before that happens, an unreadable file is
// renamed with the suffix ".unreadable" so that its contents can still be recovered.
// Returns the file it was renamed to, or File() when nothing was moved.
juce::File keepUnreadableSettingsFile (const juce::PropertiesFile::Options& options);
