#include "SettingsFile.h"

juce::PropertiesFile::Options standaloneSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif
    return options;
}

juce::File keepUnreadableSettingsFile (const juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();

    // An empty file holds nothing worth keeping.
    if (! file.existsAsFile() || file.getSize() == 0)
        return {};

    {
        auto readOnly = options;
        readOnly.doNotSave = true;

        if (juce::PropertiesFile (file, readOnly).isValidFile())
            return {};
    }

    const auto kept = juce::File (file.getFullPathName() + ".unreadable").getNonexistentSibling (false);

    if (! file.moveFileTo (kept))
        return {};

    juce::Logger::writeToLog ("The settings file " + file.getFullPathName().quoted()
                              + " could not be read; the program starts with its default settings."
                              + " The unreadable file was kept as " + kept.getFullPathName().quoted() + ".");
    return kept;
}
