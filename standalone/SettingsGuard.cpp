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
    if (holder == nullptr || settings != nullptr)
        return;

    auto* framework = dynamic_cast<juce::PropertiesFile*> (holder->settings.get());
    if (framework == nullptr)
        return;

    settings = std::make_unique<juce::PropertiesFile> (framework->getFile(), options);
    if (settings->getAllProperties() != framework->getAllProperties())
    {
        settings->clear();
        settings->addAllPropertiesFrom (*framework);
    }

    // The framework's object gets nothing more to write, so it never overwrites this one.
    framework->setNeedsToBeSaved (false);
    holder->settings.setNonOwned (settings.get());

    const auto problem = settingsFileWriteProblem (settings->getFile());
    if (problem.isEmpty())
        return;

    juce::Logger::writeToLog ("The settings cannot be saved (" + problem + "): the audio setup, the window's place"
                              + " and the equaliser's state will be lost when the program ends."
                              + " Options > Save current state... keeps the state in a file of your choice.");
    juce::AlertWindow::showMessageBoxAsync (
        juce::MessageBoxIconType::WarningIcon,
        juce::String::fromUTF8 ("Einstellungen können nicht gespeichert werden"),
        juce::String::fromUTF8 ("Die Einstellungsdatei lässt sich nicht schreiben (") + problem
            + juce::String::fromUTF8 (").\n\nBeim Beenden gehen die Audio-Einstellungen und der Zustand des"
                                      " Equalizers verloren. Über Options > Save current state... lässt sich"
                                      " der Zustand in einer Datei Ihrer Wahl sichern."));
}

bool SettingsGuard::saveAtExit()
{
    if (settings == nullptr || settings->saveIfNeeded())
        return true;

    const auto problem = settingsFileWriteProblem (settings->getFile());
    juce::Logger::writeToLog ("The settings could not be saved to " + settings->getFile().getFullPathName().quoted()
                              + (problem.isEmpty() ? juce::String() : " (" + problem + ")")
                              + ": the audio setup, the window's place and the equaliser's state of this session are lost.");

    // Told once: the settings object would otherwise try again as it is deleted.
    settings->setNeedsToBeSaved (false);
    return false;
}
