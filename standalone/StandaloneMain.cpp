// The program's entry point: the framework's own, with the settings file looked after before
// the application opens it and the window icon set once the main window exists.

#include "SettingsFile.h"
#include "WindowIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::JUCEApplicationBase* juce_CreateApplication(); // the framework's standalone application

extern "C" JUCE_MAIN_FUNCTION
{
    keepUnreadableSettingsFile (standaloneSettingsOptions());

    // Set before the framework starts: it then knows that it runs an application and, for
    // one, ends it on Ctrl+C.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;

    // The application creates its main window in initialise(), before the message loop runs
    // its first message, so this call finds the window.
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::MessageManager::callAsync (showProgramIconOnWindows);

    return juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
}
