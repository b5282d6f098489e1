/*
 * A two-state parameter. A host's normalised value is rounded through a range of step 1 to 0 or 1
 * and kept in an atomic, which getValue reports back, so the value read is the one that acts. Text
 * becomes a state through fixed words first, then a bare number.
 */
#include "SwitchParameter.h"

#include "TypedNumber.h"

#include <cmath>

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultOn)
    : RangedAudioParameter (parameterId, parameterName)
    , defaultState (defaultOn ? 1.0f : 0.0f)
    , state (defaultState)
{
}

float SwitchParameter::getValue() const
{
    return state.load();
}

void SwitchParameter::setValue (float newValue)
{
    // The framework's rounding of a normalised value to the nearer of the two states.
    state = std::isfinite (newValue) ? convertFrom0to1 (newValue) : defaultState;
}

float SwitchParameter::getDefaultValue() const
{
    return defaultState;
}

int SwitchParameter::getNumSteps() const
{
    return 2;
}

bool SwitchParameter::isDiscrete() const
{
    return true;
}

bool SwitchParameter::isBoolean() const
{
    return true;
}

juce::String SwitchParameter::getText (float normalisedValue, int) const
{
    return normalisedValue >= 0.5f ? TRANS ("On") : TRANS ("Off");
}

float SwitchParameter::getValueForText (const juce::String& text) const
{
    const auto word = text.trim().toLowerCase();
    for (const char* on : { "on", "yes", "true" })
        if (word == on)
            return 1.0f;
    for (const char* off : { "off", "no", "false" })
        if (word == off)
            return 0.0f;

    // Only a bare number is read, so "2" turns the switch on and "0,0" turns it off. "1 dB" names
    // no unit and leaves the switch unchanged.
    if (const auto number = readTypedNumber (word.getCharPointer(), { { "", 1.0 } }))
        return *number != 0.0f ? 1.0f : 0.0f;
    return getValue();
}
