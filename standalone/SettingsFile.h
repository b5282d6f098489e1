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

// Why the framework's save could not write the settings file: the path at fault and the
// system's reason, e.g. "/home/a/.config": Permission denied; empty when it can. Checks what
// that save needs, without touching the file: no folder in its place, its folder present or
// possible to create, new files possible in that folder (the save writes a new file and
// renames it over the old one), and an old file that may be replaced.
juce::String settingsFileWriteProblem (const juce::File& file);
