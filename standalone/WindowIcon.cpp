/*
 * Loads the embedded icon image through the image cache and sets it on each desktop component that
 * has a native peer; components without a peer are skipped.
 */
#include "WindowIcon.h"

#include <WellenbildmeisterIcons.h>
#include <juce_gui_basics/juce_gui_basics.h>

void showProgramIconOnWindows()
{
    const auto icon = juce::ImageCache::getFromMemory (WellenbildmeisterIcons::icon48_png,
                                                       WellenbildmeisterIcons::icon48_pngSize);
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* peer = desktop.getComponent (i)->getPeer())
            peer->setIcon (icon);
}
