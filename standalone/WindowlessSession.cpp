#include "WindowlessSession.h"

#include "QuitSignals.h"
#include "SettingsGuard.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
void describeSession (juce::StandalonePluginHolder& holder)
{
    juce::String device = "no audio device could be opened, so no audio flows";
    if (auto* open = holder.deviceManager.getCurrentAudioDevice())
        device = "on the audio device " + open->getName().quoted() + " (" + open->getTypeName() + ")";

    juce::Logger::writeToLog (juce::String (JucePlugin_Name) + " runs without a window (no display), " + device
                              + ". Ctrl+C, SIGTERM or SIGHUP ends it and keeps its settings.");

    const bool muted = holder.getMuteInputValue().getValue();
    juce::Logger::writeToLog (muted ? "The audio input is muted to avoid a feedback loop and passes silence;"
                                      " to unmute it, start the program once with a display and switch off"
                                      " \"Mute audio input\" in Options > Audio/MIDI Settings... (the choice is kept)."
                                    : "The audio input is not muted.");
}
} // namespace

int runWithoutWindow (const juce::PropertiesFile::Options& settingsOptions)
{
    SettingsGuard settings (settingsOptions);
    std::unique_ptr<juce::StandalonePluginHolder> holder;

    // Taken over before the device opens, which can take a while: a signal that comes meanwhile
    // waits for the message loop, and so for the holder.
    handleQuitSignals ([&holder] {
        holder->savePluginState();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    // The settings, channels and MIDI choice that the framework's application hands its holder.
    holder = std::make_unique<juce::StandalonePluginHolder> (&settings.openWithoutWindow(), false);
    describeSession (*holder);
    juce::MessageManager::getInstance()->runDispatchLoop();

    // Stores the device setup and the muting, and closes the device.
    holder.reset();
    return settings.saveAtExit() ? 0 : 1;
}
