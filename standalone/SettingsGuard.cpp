/*
 * Keeps a PropertiesFile of its own and makes it the one that every settings save goes through, so
 * that a failed write can be reported. With a window, takeOverFromWindow copies the framework's
 * values into it, stops the framework's object from saving, and gives the holder a non-owning
 * pointer to it. Without a window, openWithoutWindow builds it from the options. Both paths set
 * whatIsKept and check up front that the file can be written. saveAtExit comes last and does
 * nothing when neither path ran.
 */
#include "SettingsGuard.h"

#include "SettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

SettingsGuard::SettingsGuard (juce::PropertiesFile::Options optionsToUse)
    : options (std::move (optionsToUse))
{
}

SettingsGuard::~SettingsGuard() = default;

void SettingsGuard::takeOverFromWindow()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    // Nothing happens when no holder exists yet or the settings were already taken over, so a
    // repeated call changes nothing.
    if (holder == nullptr || settings != nullptr)
        return;

    auto* framework = dynamic_cast<juce::PropertiesFile*> (holder->settings.get());
    if (framework == nullptr)
        return;

    settings = std::make_unique<juce::PropertiesFile> (framework->getFile(), options);
    // Clearing before copying removes keys that the reloaded file holds but the framework's object
    // no longer has.
    if (settings->getAllProperties() != framework->getAllProperties())
    {
        settings->clear();
        settings->addAllPropertiesFrom (*framework);
    }

    // The framework's object gets nothing more to write, so it never overwrites this one.
    framework->setNeedsToBeSaved (false);
    // The holder only borrows the object; the guard keeps ownership, so it must outlive the
    // holder's use of the settings.
    holder->settings.setNonOwned (settings.get());

    whatIsKept = "the audio setup, the window's place and the equaliser's state";
    const auto problem = reportWriteProblem (" Options > Save current state... keeps the state in a file of your choice.");
    if (problem.isEmpty())
        return;

    juce::AlertWindow::showMessageBoxAsync (
        juce::MessageBoxIconType::WarningIcon,
        juce::String::fromUTF8 ("Einstellungen können nicht gespeichert werden"),
        juce::String::fromUTF8 ("Die Einstellungsdatei lässt sich nicht schreiben (") + problem
            + juce::String::fromUTF8 (").\n\nBeim Beenden gehen die Audio-Einstellungen und der Zustand des"
                                      " Equalizers verloren. Über Options > Save current state... lässt sich"
                                      " der Zustand in einer Datei Ihrer Wahl sichern."));
}

juce::PropertiesFile& SettingsGuard::openWithoutWindow()
{
    if (settings == nullptr)
    {
        settings = std::make_unique<juce::PropertiesFile> (options);
        whatIsKept = "the audio setup and the equaliser's state";
        reportWriteProblem ({});
    }
    return *settings;
}

juce::String SettingsGuard::reportWriteProblem (const juce::String& advice) const
{
    // Requires settings to be set, which both callers ensure before calling.
    const auto problem = settingsFileWriteProblem (settings->getFile());
    if (problem.isNotEmpty())
        juce::Logger::writeToLog ("The settings cannot be saved (" + problem + "): " + whatIsKept
                                  + " will be lost when the program ends." + advice);
    return problem;
}

bool SettingsGuard::saveAtExit()
{
    // No settings object means nothing was written during the session, which counts as success.
    if (settings == nullptr || settings->saveIfNeeded())
        return true;

    const auto problem = settingsFileWriteProblem (settings->getFile());
    juce::Logger::writeToLog ("The settings could not be saved to " + settings->getFile().getFullPathName().quoted()
                              + (problem.isEmpty() ? juce::String() : " (" + problem + ")")
                              + ": " + whatIsKept + " of this session are lost.");

    // Told once: the settings object would otherwise try again as it is deleted.
    settings->setNeedsToBeSaved (false);
    return false;
}
