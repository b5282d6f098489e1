#include "StateTextCheck.h"
#include "WellenbildmeisterProcessor.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace
{
constexpr const char* earlierStateType = "TERRAVOLINE";
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// A value as the framework reads it from a child (a float), when it is a finite number that
// the framework's reader takes as written. A text is checked before anything reads it.
bool holdsUsableValue (const juce::ValueTree& child)
{
    const auto& property = child.getProperty (valueProperty);
    if (property.isString() && ! isNumberTheReaderTakesExactly (property.toString().toRawUTF8()))
        return false;

    const auto value = (double) property;
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}

juce::RangedAudioParameter* boundParameter (const juce::ValueTree& child, juce::AudioProcessorValueTreeState& apvts)
{
    return apvts.getParameter (child.getProperty (idProperty).toString());
}

// The framework loads the children in order, so of several children naming one parameter
// the last one sets its value, while a save would write all of them. Only the last one is
// kept, so that what loads is what a save writes.
void keepLastChildOfEachParameter (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    std::set<juce::String> named;
    std::vector<juce::ValueTree> kept;
    auto anyDropped = false;

    for (auto i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (boundParameter (child, apvts) != nullptr && ! named.insert (child.getProperty (idProperty).toString()).second)
            anyDropped = true;
        else
            kept.push_back (child);
    }

    if (! anyDropped)
        return;

    tree.removeAllChildren (nullptr);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        tree.appendChild (*it, nullptr);
}

// Loading a tree gives every parameter without a child of its own its default value, and
// takes a value that is not a finite number as it stands. A state that does not mention a
// parameter, or gives it no usable number, should leave it as it is, so such parameters get
// a child holding their current value.
void keepParametersWithoutUsableValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            const auto current = apvts.getRawParameterValue (withId->paramID)->load();
            auto child = tree.getChildWithProperty (idProperty, withId->paramID);

            if (! child.isValid())
            {
                child = juce::ValueTree ("PARAM");
                child.setProperty (idProperty, withId->paramID, nullptr);
                child.setProperty (valueProperty, current, nullptr);
                tree.appendChild (child, nullptr);
            }
            else if (child.hasProperty (valueProperty) && ! holdsUsableValue (child))
            {
                child.setProperty (valueProperty, current, nullptr);
            }
        }
    }
}

// The framework restores a value by setting the normalised value it computes for it, so a
// value on a skewed range would come back a few float steps off and move further with each
// save and load. Each parameter that can run with its loaded value exactly is set so before
// the tree is handed over, and the framework then finds nothing left to change.
void setLoadedValuesExactly (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (const auto& child : tree)
    {
        auto* parameter = boundParameter (child, apvts);
        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto loaded = (float) child.getProperty (valueProperty);
        if (apvts.getRawParameterValue (parameter->paramID)->load() == loaded)
            continue;

        if (const auto normalised = normalisedRunningAt (*parameter, loaded))
            parameter->setValueNotifyingHost (*normalised);
    }
}

// A parameter runs with the nearest value it can take (within its range, on its steps). The
// framework leaves the loaded number in the tree when that gives no change, so a save would
// write a number that does not run; the returned copy holds the running values instead.
juce::ValueTree withRunningValues (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts, bool& anyChanged)
{
    auto settled = tree.createCopy();
    anyChanged = false;

    for (auto child : settled)
    {
        if (boundParameter (child, apvts) == nullptr)
            continue;

        const auto running = apvts.getRawParameterValue (child.getProperty (idProperty).toString())->load();
        if (! child.hasProperty (valueProperty) || (float) child.getProperty (valueProperty) != running)
        {
            child.setProperty (valueProperty, running, nullptr);
            anyChanged = true;
        }
    }

    return settled;
}

// What runs in place of a value that is not a finite number (a host may set one) is the
// parameter's default; a save writes that, too.
void replaceNonFiniteValuesByDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto child : tree)
        if (auto* parameter = boundParameter (child, apvts))
            if (child.hasProperty (valueProperty) && ! holdsUsableValue (child))
                child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
}
} // namespace

void WellenbildmeisterProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = apvts.copyState();
    replaceNonFiniteValuesByDefaults (tree, apvts);

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void WellenbildmeisterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's parser is handed only text of the plain form that states have.
    if (! isPlainStateDocument (stateTextOf (data, sizeInBytes)))
        return;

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

    keepLastChildOfEachParameter (tree, apvts);
    keepParametersWithoutUsableValues (tree, apvts);
    setLoadedValuesExactly (tree, apvts);
    apvts.replaceState (tree);

    auto anyChanged = false;
    const auto settled = withRunningValues (tree, apvts, anyChanged);
    if (anyChanged)
        apvts.replaceState (settled);
}
