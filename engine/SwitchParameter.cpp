#include "SwitchParameter.h"

#include <cmath>

namespace
{
// JUCE 7's switch keeps its value and its setter private, and a setter that is overridden
// cannot hand on to it. The names used in an explicit instantiation are exempt from access
// checks, which lets the override store the state where the framework's switch keeps it,
// so that everything reading the switch (get, getValue, its texts) sees the same state.
using HeldValue = std::atomic<float> juce::AudioParameterBool::*;

HeldValue heldValue();

template <HeldValue member>
struct HeldValueOfSwitch
{
    friend HeldValue heldValue() { return member; }
};

template struct HeldValueOfSwitch<&juce::AudioParameterBool::value>;
} // namespace

void SwitchParameter::setValue (float newValue)
{
    const auto& asParameter = static_cast<const juce::AudioProcessorParameter&> (*this);

    // The framework's own rounding of a normalised value to the switch's two states.
    const auto state = std::isfinite (newValue) ? convertFrom0to1 (newValue) : asParameter.getDefaultValue();
    (this->*heldValue()) = state;
    valueChanged (get());
}
