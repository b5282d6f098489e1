// The program's entry point: the framework's own, with the settings file looked after before
// the application opens it and after it ends, quit signals and a lost display turned into the
// system's quit request, and the window icon set once the main window exists. Without a
// display the framework's plug-in holder runs alone.

#include "DisplayConnection.h"
#include "JackMessages.h"
#include "QuitSignals.h"
#include "SettingsFile.h"
#include "SettingsGuard.h"
#include "WindowIcon.h"
#include "WindowlessSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::JUCEApplicationBase* juce_CreateApplication(); // the framework's standalone application

namespace
{
// The framework's application stores the state, closes any open dialog and quits.
void askApplicationToQuit()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}
} // namespace

extern "C" JUCE_MAIN_FUNCTION
{
    // Set before the framework starts: it then knows that it runs an application.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;

    const juce::ScopedJuceInitialiser_GUI framework;

    silenceJackLibraryMessages();
    keepUnreadableSettingsFile (standaloneSettingsOptions());

    // The framework's application would crash making its window.
    if (! displayCanBeOpened())
        return runWithoutWindow (standaloneSettingsOptions());

    handleQuitSignals (askApplicationToQuit);
    keepSessionWhenDisplayIsLost (askApplicationToQuit);

    // The application creates its main window in initialise(), before the message loop runs
    // its first message, so these calls find the window.
    SettingsGuard settings (standaloneSettingsOptions());
    juce::MessageManager::callAsync ([&settings] {
        showProgramIconOnWindows();
        settings.takeOverFromWindow();
    });

    const int status = juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
    const bool saved = settings.saveAtExit();

    if (displayWasLost())
        juce::Logger::writeToLog (juce::String (JucePlugin_Name) + ": the display went away; "
                                  + (saved ? "the session was kept in " + standaloneSettingsOptions().getDefaultFile().getFullPathName().quoted() + "."
                                           : juce::String ("the session was lost.")));

    return saved ? status : 1;
}
