#include "WellenbildmeisterProcessor.h"

namespace
{
constexpr const char* earlierStateType = "TERRAVOLINE";

// Loading a tree gives every parameter without a child of its own its default value.
// A state that does not mention a parameter should leave it as it is, so such parameters
// get a child holding their current value before the tree is loaded.
void keepUnmentionedParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            if (tree.getChildWithProperty ("id", withId->paramID).isValid())
                continue;

            juce::ValueTree child ("PARAM");
            child.setProperty ("id", withId->paramID, nullptr);
            child.setProperty ("value", apvts.getRawParameterValue (withId->paramID)->load(), nullptr);
            tree.appendChild (child, nullptr);
        }
    }
}
} // namespace

void WellenbildmeisterProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void WellenbildmeisterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Tags compare ignoring case, like the framework's hasTagName, without its debug assertion.
    const auto& tag = xml->getTagName();
    if (! tag.equalsIgnoreCase (apvts.state.getType().toString()) && ! tag.equalsIgnoreCase (earlierStateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (tree.getType() != juce::Identifier (stateType))
    {
        juce::ValueTree retyped (stateType);
        retyped.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = retyped;
    }

    keepUnmentionedParameters (tree, apvts);
    apvts.replaceState (tree);
}
