#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace editor_testing
{
// The repaints a component asked for: how many, and the area they cover together.
struct Repaints
{
    int count = 0;
    juce::RectangleList<int> area;

    void clear()
    {
        count = 0;
        area.clear();
    }
};

// Records a component's repaints: the framework hands each one to the component's cached
// image first, with or without a window. The component must be visible.
struct RepaintRecorder : juce::CachedComponentImage
{
    RepaintRecorder (juce::Component& componentToWatch, Repaints& repaintsToFill)
        : component (componentToWatch)
        , repaints (repaintsToFill)
    {
    }

    // Installs a recorder on a component, which owns it from then on; the repaints must
    // outlive the component, which may still repaint while it is being destroyed.
    static void watch (juce::Component& component, Repaints& repaints)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new RepaintRecorder (component, repaints));
        repaints.clear(); // installing it repaints
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++repaints.count;
        repaints.area.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::Component& component;
    Repaints& repaints;
};
} // namespace editor_testing
