/*
 * Attaches the editor to the processor: createEditor builds a new window on each call, and
 * createPluginFilter creates the plug-in itself.
 */
#include "WellenbildmeisterPlugin.h"

#include "WellenbildmeisterEditor.h"

juce::AudioProcessorEditor* WellenbildmeisterPlugin::createEditor()
{
    return new WellenbildmeisterEditor (*this);
}

bool WellenbildmeisterPlugin::hasEditor() const
{
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WellenbildmeisterPlugin();
}
