// The program's entry point: the framework's own, with the settings file looked after before
// the application opens it and after it ends, quit signals turned into the system's quit
// request, and the window icon set once the main window exists.

#include "JackMessages.h"
#include "QuitSignals.h"
#include "SettingsFile.h"
#include "SettingsGuard.h"
#include "WindowIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication(); // the framework's standalone application

extern "C" JUCE_MAIN_FUNCTION
{
    // Set before the framework starts: it then knows that it runs an application.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;

    const juce::ScopedJuceInitialiser_GUI framework;

    // The framework's window creation crashes when no X server could be reached.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        const auto* display = std::getenv ("DISPLAY");
        std::cerr << JucePlugin_Name << ": cannot open the X display "
                  << (display != nullptr && *display != 0 ? juce::String (display).quoted() : juce::String ("(DISPLAY is not set)"))
                  << "; the program needs a graphical session." << std::endl;
        return 1;
    }

    silenceJackLibraryMessages();
    keepUnreadableSettingsFile (standaloneSettingsOptions());
    deliverQuitSignalsAsQuitRequests();

    // The application creates its main window in initialise(), before the message loop runs
    // its first message, so these calls find the window.
    SettingsGuard settings (standaloneSettingsOptions());
    juce::MessageManager::callAsync ([&settings] {
        showProgramIconOnWindows();
        settings.takeOverFromWindow();
    });

    const int status = juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
    return settings.saveAtExit() ? status : 1;
}
