#include "Parameters.h"

#include "SwitchParameter.h"

#include <functional>
#include <optional>
#include <vector>

namespace
{
constexpr int parameterVersionHint = 1;

juce::ParameterID makeId (const juce::String& id)
{
    return { id, parameterVersionHint };
}

using TextToValue = std::function<std::optional<float> (const juce::String&)>;

// A parameter that reads typed text, from the editor's value boxes or a host's own text entry,
// as its plain value. Text that names no value of the parameter leaves it where it is: the
// framework has no way to refuse a text, so the current value is the answer.
template <typename Parameter>
class TypedParameter : public Parameter
{
public:
    template <typename... Args>
    explicit TypedParameter (TextToValue toValue, Args&&... args)
        : Parameter (std::forward<Args> (args)...)
        , textToValue (std::move (toValue))
    {
    }

    float getValueForText (const juce::String& text) const override
    {
        if (const auto typed = textToValue (text))
            return this->convertTo0to1 (*typed); // limits it to the range
        return static_cast<const juce::AudioProcessorParameter*> (this)->getValue();
    }

private:
    TextToValue textToValue;
};

struct Unit
{
    const char* name; // lower case; "" for a bare number
    double factor;    // to the parameter's own unit
};

const std::vector<Unit> hertz { { "", 1.0 }, { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } };
const std::vector<Unit> decibels { { "", 1.0 }, { "db", 1.0 } };
const std::vector<Unit> milliseconds { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } };
const std::vector<Unit> noUnit { { "", 1.0 } };

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// A number as people type it: an optional sign, digits with a decimal point or comma, then
// one of the units, any case, with or without spaces between.
std::optional<float> readNumber (const juce::String& typed, const std::vector<Unit>& units)
{
    const auto text = typed.trim().replaceCharacter (',', '.');
    int end = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+')
        ++end;

    const int numberStart = end;
    int digits = 0;
    for (; isDigit (text[end]); ++end)
        ++digits;
    if (text[end] == '.')
        for (++end; isDigit (text[end]); ++end)
            ++digits;
    if (digits == 0)
        return {};

    const auto magnitude = text.substring (numberStart, end).getDoubleValue();
    const auto unit = text.substring (end).trim().toLowerCase();
    for (const auto& candidate : units)
        if (unit == candidate.name)
            return (float) ((negative ? -magnitude : magnitude) * candidate.factor);
    return {};
}

TextToValue numberIn (const std::vector<Unit>& units)
{
    return [&units] (const juce::String& text) { return readNumber (text, units); };
}

TextToValue choiceIndexOf (const juce::StringArray& choices)
{
    return [choices] (const juce::String& text) -> std::optional<float> {
        const auto index = choices.indexOf (text.trim(), true);
        if (index < 0)
            return {};
        return (float) index;
    };
}

// The switches' own texts "On" and "Off", the words the framework reads for them, or a number.
std::optional<float> switchValueOf (const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    for (const char* on : { "on", "yes", "true" })
        if (word == on)
            return 1.0f;
    for (const char* off : { "off", "no", "false" })
        if (word == off)
            return 0.0f;
    if (const auto number = readNumber (word, noUnit))
        return *number != 0.0f ? 1.0f : 0.0f;
    return {};
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      juce::String (*toText) (float, int), const std::vector<Unit>& units)
{
    return std::make_unique<TypedParameter<juce::AudioParameterFloat>> (
        numberIn (units), makeId (id), name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText));
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const juce::ParameterID& id, const juce::String& name,
                                                        const juce::StringArray& choices, int defaultIndex,
                                                        const juce::AudioParameterChoiceAttributes& attributes = {})
{
    return std::make_unique<TypedParameter<juce::AudioParameterChoice>> (choiceIndexOf (choices), id, name, choices,
                                                                         defaultIndex, attributes);
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch (const juce::ParameterID& id, const juce::String& name, bool defaultOn)
{
    return std::make_unique<TypedParameter<SwitchParameter>> (switchValueOf, id, name, defaultOn);
}

juce::NormalisableRange<float> makeLinearRange (float min, float max, float step)
{
    return { min, max, step, 1.0f };
}
} // namespace

juce::String slopeText (int slopeIndex)
{
    return juce::String (slopeDbPerOctave[(size_t) slopeIndex]) + " dB/Okt";
}

juce::String bandParamId (int bandIndex, const char* field)
{
    return "b" + juce::String (bandIndex + 1) + "_" + field;
}

juce::NormalisableRange<float> makeSkewedRange (float min, float max, float centre)
{
    juce::NormalisableRange<float> range (min, max, 0.0f, 1.0f, false);
    range.setSkewForCentre (centre);
    return range;
}

juce::String decimalText (double value, int decimals)
{
    const auto text = juce::String (value, decimals);
    if (text.startsWithChar ('-') && text.substring (1).containsOnly ("0."))
        return text.substring (1);
    return text;
}

juce::String dbValueToText (float value, int)
{
    const auto number = decimalText ((double) value, 1);
    if (number.getDoubleValue() == 0.0)
        return "0.0 dB";

    return (value > 0.0f ? "+" : "") + number + " dB";
}

juce::String hzValueToText (float value, int)
{
    const int wholeHertz = juce::roundToInt (value);
    if (wholeHertz < 1000)
        return juce::String (wholeHertz) + " Hz";

    const auto kiloHertz = (double) (value / 1000.0f);
    const auto twoDecimals = juce::String (kiloHertz, 2);
    return (twoDecimals.getDoubleValue() < 10.0 ? twoDecimals : juce::String (kiloHertz, 1)) + " kHz";
}

juce::String msValueToText (float value, int)
{
    const auto oneDecimal = juce::String ((double) value, 1);
    if (oneDecimal.getDoubleValue() < 10.0)
        return oneDecimal + " ms";

    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String qValueToText (float value, int)
{
    const auto twoDecimals = juce::String ((double) value, 2);
    return twoDecimals.getDoubleValue() < 10.0 ? twoDecimals : juce::String ((double) value, 1);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat ("output", "Ausgang", makeLinearRange (-24.0f, 24.0f, 0.1f), 0.0f, dbValueToText, decibels));

    const auto notAutomatable = juce::AudioParameterChoiceAttributes().withAutomatable (false);
    layout.add (makeChoice (makeId ("analyzer"), "Analyzer", juce::StringArray { "Aus", "Pre", "Post", "Beide" }, 3,
                            notAutomatable));
    const auto plusMinusDb = [] (const char* number) { return juce::String::fromUTF8 ("\xc2\xb1") + number + " dB"; };
    layout.add (makeChoice (makeId ("scale"), "Skala",
                            juce::StringArray { plusMinusDb ("6"), plusMinusDb ("12"), plusMinusDb ("24"), plusMinusDb ("30") },
                            1, notAutomatable));

    const juce::StringArray typeNames (filterTypeNames.data(), numFilterTypes);
    const juce::StringArray placeNames { "Stereo", "Links", "Rechts", "Mid", "Side" };
    juce::StringArray slopeNames;
    for (int slope = 0; slope < numSlopes; ++slope)
        slopeNames.add (slopeText (slope));

    for (int b = 0; b < numBands; ++b)
    {
        const auto number = juce::String (b + 1);
        const auto prefix = "Band " + number + " ";
        const auto id = [b] (const char* field) { return makeId (bandParamId (b, field)); };

        auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("band" + number, "Band " + number, " | ");
        group->addChild (makeSwitch (id ("used"), prefix + "vorhanden", false));
        group->addChild (makeSwitch (id ("on"), prefix + "aktiv", true));
        group->addChild (makeChoice (id ("type"), prefix + "Typ", typeNames, 0));
        group->addChild (makeFloat (bandParamId (b, "freq"), prefix + "Frequenz", makeSkewedRange (10.0f, 30000.0f, 1000.0f),
                                    defaultBandFrequencies[(size_t) b], hzValueToText, hertz));
        group->addChild (makeFloat (bandParamId (b, "gain"), prefix + "Gain", makeLinearRange (-30.0f, 30.0f, 0.01f), 0.0f, dbValueToText, decibels));
        group->addChild (makeFloat (bandParamId (b, "q"), prefix + "Q", makeSkewedRange (0.1f, 30.0f, 1.0f), 0.707f, qValueToText, noUnit));
        group->addChild (makeChoice (id ("slope"), prefix + "Steilheit", slopeNames, 3));
        group->addChild (makeFloat (bandParamId (b, "range"), prefix + "Dynamik", makeLinearRange (-30.0f, 30.0f, 0.01f), 0.0f, dbValueToText, decibels));
        group->addChild (makeFloat (bandParamId (b, "thresh"), prefix + "Schwelle", makeLinearRange (-80.0f, 0.0f, 0.1f), -24.0f, dbValueToText, decibels));
        group->addChild (makeFloat (bandParamId (b, "attack"), prefix + "Attack", makeSkewedRange (0.1f, 200.0f, 10.0f), 10.0f, msValueToText, milliseconds));
        group->addChild (makeFloat (bandParamId (b, "release"), prefix + "Release", makeSkewedRange (5.0f, 2000.0f, 150.0f), 120.0f, msValueToText, milliseconds));
        group->addChild (makeChoice (id ("place"), prefix + "Kanal", placeNames, 0));
        layout.add (std::move (group));
    }

    return layout;
}
