#include "SettingsFile.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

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

juce::String settingsFileWriteProblem (const juce::File& file)
{
    const auto problem = [] (const juce::File& where, const juce::String& reason) { return where.getFullPathName().quoted() + ": " + reason; };

    if (file.isDirectory())
        return problem (file, "Is a directory");

    // The save creates the missing folders first: the nearest one that exists must take them.
    auto folder = file.getParentDirectory();
    while (! folder.exists() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    if (! folder.isDirectory())
        return problem (folder, "Not a directory");

    const auto probe = folder.getNonexistentChildFile (".settings-write-test", {}, false);
    if (const auto created = probe.create(); created.failed())
        return problem (folder, created.getErrorMessage());
    probe.deleteFile();

#if JUCE_LINUX || JUCE_BSD
    // Permission bits on the old file do not stop the rename over it, but an immutable file or
    // read-only storage do; opening the file for writing (it is not changed) tells them apart.
    if (file.existsAsFile())
    {
        const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        if (descriptor >= 0)
            ::close (descriptor);
        else if (errno != EACCES)
            return problem (file, std::strerror (errno));
    }
#endif

    return {};
}
