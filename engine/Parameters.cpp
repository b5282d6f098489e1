/*
 * Builds the processor's parameter layout: an output gain, two display choices that cannot be
 * automated, and, for each of numBands bands, a group of switches, choices and floats whose ids
 * come from bandParamId. Every float and choice is wrapped in TypedParameter, so typed text is
 * either read as a number with a unit table or matched against the choice names.
 * normalisedRunningAt then turns that plain value into the normalised value that reads back as it.
 * The value-to-text functions pick sign, unit and number of decimals from the size of the value.
 */
#include "Parameters.h"

#include "SwitchParameter.h"
#include "TypedNumber.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace
{
// Every id made by makeId carries this same version hint.
constexpr int parameterVersionHint = 1;

juce::ParameterID makeId (const juce::String& id)
{
    return { id, parameterVersionHint };
}

using TextToValue = std::function<std::optional<float> (const juce::String&)>;

// A parameter that reads typed text, from the editor's value boxes or a host's own text entry,
// as its plain value, and runs at it exactly where a state holding that value would. Text that
// names no value of the parameter leaves it where it is: the framework has no way to refuse a
// text, so the current value is the answer.
template <typename Parameter>
class TypedParameter : public Parameter
{
public:
    // The text reader is taken first; all remaining arguments go unchanged to the framework
    // parameter's constructor.
    template <typename... Args>
    explicit TypedParameter (TextToValue toValue, Args&&... args)
        : Parameter (std::forward<Args> (args)...)
        , textToValue (std::move (toValue))
    {
    }

    // The framework expects a normalised value back, so the typed plain value goes through
    // normalisedRunningAt rather than a single convertTo0to1.
    float getValueForText (const juce::String& text) const override
    {
        if (const auto typed = textToValue (text))
            return normalisedRunningAt (*this, *typed); // limited to the range
        // Returning the current normalised value makes setting it a no-op, which is how unreadable
        // text is refused.
        return static_cast<const juce::AudioProcessorParameter*> (this)->getValue();
    }

private:
    TextToValue textToValue;
};

// Each entry pairs a suffix with the factor handed to readTypedNumber; the empty suffix lets a
// bare number count in the plain unit.
const std::vector<TypedUnit> hertz { { "", 1.0 }, { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } };
const std::vector<TypedUnit> decibels { { "", 1.0 }, { "db", 1.0 } };
const std::vector<TypedUnit> milliseconds { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } };
const std::vector<TypedUnit> noUnit { { "", 1.0 } };

TextToValue numberIn (const std::vector<TypedUnit>& units)
{
    // The lambda keeps a reference to the table, which works because every caller passes one of
    // the namespace-scope vectors above, and they outlive every parameter.
    return [&units] (const juce::String& text) { return readTypedNumber (text.getCharPointer(), units); };
}

TextToValue choiceIndexOf (const juce::StringArray& choices)
{
    // The names are captured by copy, and the trimmed text is looked up ignoring case. For the
    // place choice, "links" gives index 1, a plain value that normalisedRunningAt places on the
    // choice's range.
    return [choices] (const juce::String& text) -> std::optional<float> {
        const auto index = choices.indexOf (text.trim(), true);
        if (index < 0)
            return {};
        return (float) index;
    };
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      juce::String (*toText) (float, int), const std::vector<TypedUnit>& units)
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

std::unique_ptr<SwitchParameter> makeSwitch (const juce::ParameterID& id, const juce::String& name, bool defaultOn)
{
    return std::make_unique<SwitchParameter> (id, name, defaultOn);
}

juce::NormalisableRange<float> makeLinearRange (float min, float max, float step)
{
    // Interval step with skew 1: the normalised value is linear in the plain one.
    return { min, max, step, 1.0f };
}
} // namespace

juce::String slopeText (int slopeIndex)
{
    // slopeIndex must index slopeDbPerOctave; the layout only passes 0 to numSlopes - 1.
    return juce::String (slopeDbPerOctave[(size_t) slopeIndex]) + " dB/Okt";
}

juce::String bandParamId (int bandIndex, const char* field)
{
    // Bands are numbered from 1 in ids: band index 0 with "freq" gives "b1_freq".
    return "b" + juce::String (bandIndex + 1) + "_" + field;
}

juce::NormalisableRange<float> makeSkewedRange (float min, float max, float centre)
{
    // No snapping interval; setSkewForCentre maps centre to normalised 0.5.
    juce::NormalisableRange<float> range (min, max, 0.0f, 1.0f, false);
    range.setSkewForCentre (centre);
    return range;
}

// The parameter keeps the plain value of what it is set to, and the running value is read back
// through the normalised form: on a skewed range neither conversion is exact in single precision.
float normalisedRunningAt (const juce::RangedAudioParameter& parameter, float plain)
{
    // Simulates setting a normalised value and reading it back: to plain, to normalised again as
    // the parameter stores it, then to plain once more.
    const auto runsAt = [&parameter] (float normalised) {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
    };

    // Measured on every range: the nearest value lies a few float steps from the framework's own
    // conversion at most.
    constexpr int stepsToTry = 16;
    // Starts at the framework's own conversion and walks outward one float step at a time in both
    // directions, up to stepsToTry steps each way. An exact match returns at once; otherwise the
    // first candidate at the smallest distance wins. At step 0 both candidates are the same value.
    auto above = parameter.convertTo0to1 (plain), below = above;
    auto nearest = above;
    auto nearestDistance = std::numeric_limits<double>::infinity();

    for (int step = 0; step <= stepsToTry; ++step)
    {
        for (const auto candidate : { above, below })
        {
            const auto running = runsAt (candidate);
            if (running == plain)
                return candidate;
            if (const auto distance = std::abs ((double) running - (double) plain); distance < nearestDistance)
            {
                nearest = candidate;
                nearestDistance = distance;
            }
        }

        // nextafter towards the bound it has reached leaves the value there, so the walk never
        // leaves [0, 1].
        above = std::nextafter (above, 1.0f);
        below = std::nextafter (below, 0.0f);
    }

    return nearest;
}

juce::String decimalText (double value, int decimals)
{
    const auto text = juce::String (value, decimals);
    // A small negative value that rounds to zero loses its sign: -0.04 at one decimal gives
    // "-0.0", which becomes "0.0".
    if (text.startsWithChar ('-') && text.substring (1).containsOnly ("0."))
        return text.substring (1);
    return text;
}

juce::String dbValueToText (float value, int)
{
    const auto number = decimalText ((double) value, 1);
    // Zero gets no sign and positives get "+": 3.5 gives "+3.5 dB", and -0.04 gives "0.0 dB".
    if (number.getDoubleValue() == 0.0)
        return "0.0 dB";

    return (value > 0.0f ? "+" : "") + number + " dB";
}

juce::String hzValueToText (float value, int)
{
    const int wholeHertz = juce::roundToInt (value);
    // The switch to kHz follows the rounded value: 999.6 rounds to 1000, so it shows as "1.00
    // kHz". From 10 kHz on, one decimal is used: 15000 gives "15.0 kHz".
    if (wholeHertz < 1000)
        return juce::String (wholeHertz) + " Hz";

    const auto kiloHertz = (double) (value / 1000.0f);
    const auto twoDecimals = juce::String (kiloHertz, 2);
    return (twoDecimals.getDoubleValue() < 10.0 ? twoDecimals : juce::String (kiloHertz, 1)) + " kHz";
}

juce::String msValueToText (float value, int)
{
    const auto oneDecimal = juce::String ((double) value, 1);
    // The test is on the rounded text, so 9.96 gives "10.0", which fails it and is shown as "10
    // ms".
    if (oneDecimal.getDoubleValue() < 10.0)
        return oneDecimal + " ms";

    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String qValueToText (float value, int)
{
    const auto twoDecimals = juce::String ((double) value, 2);
    // The same rule as milliseconds: two decimals below 10, one from 10 up (the range ends at 30).
    return twoDecimals.getDoubleValue() < 10.0 ? twoDecimals : juce::String ((double) value, 1);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Output gain runs from -24 to +24 dB in steps of 0.1 dB.
    layout.add (makeFloat ("output", "Ausgang", makeLinearRange (-24.0f, 24.0f, 0.1f), 0.0f, dbValueToText, decibels));

    // Analyzer defaults to index 3 and scale to index 1; neither is offered to the host for
    // automation.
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

    // Switches and choices get a full ParameterID from the id lambda, while makeFloat takes the
    // plain id string and adds the version hint itself; both go through bandParamId, so ids match.
    for (int b = 0; b < numBands; ++b)
    {
        const auto number = juce::String (b + 1);
        const auto prefix = "Band " + number + " ";
        const auto id = [b] (const char* field) { return makeId (bandParamId (b, field)); };

        auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("band" + number, "Band " + number, " | ");
        group->addChild (makeSwitch (id ("used"), prefix + "vorhanden", false));
        group->addChild (makeSwitch (id ("on"), prefix + "aktiv", true));
        group->addChild (makeChoice (id ("type"), prefix + "Typ", typeNames, 0));
        // Each band's default frequency comes from defaultBandFrequencies; the skew puts 1000 Hz
        // at the middle of the range.
        group->addChild (makeFloat (bandParamId (b, "freq"), prefix + "Frequenz", makeSkewedRange (10.0f, 30000.0f, 1000.0f),
                                    defaultBandFrequencies[(size_t) b], hzValueToText, hertz));
        group->addChild (makeFloat (bandParamId (b, "gain"), prefix + "Gain", makeLinearRange (-30.0f, 30.0f, 0.01f), 0.0f, dbValueToText, decibels));
        group->addChild (makeFloat (bandParamId (b, "q"), prefix + "Q", makeSkewedRange (0.1f, 30.0f, 1.0f), 0.707f, qValueToText, noUnit));
        group->addChild (makeChoice (id ("slope"), prefix + "Steilheit", slopeNames, 3));
        group->addChild (makeFloat (bandParamId (b, "range"), prefix + "Dynamik", makeLinearRange (-30.0f, 30.0f, 0.01f), 0.0f, dbValueToText, decibels));
        group->addChild (makeFloat (bandParamId (b, "thresh"), prefix + "Schwelle", makeLinearRange (-80.0f, 0.0f, 0.1f), -24.0f, dbValueToText, decibels));
        group->addChild (makeFloat (bandParamId (b, "attack"), prefix + "Attack", makeSkewedRange (0.1f, 200.0f, 10.0f), 10.0f, msValueToText, milliseconds));
        group->addChild (makeFloat (bandParamId (b, "release"), prefix + "Release", makeSkewedRange (5.0f, 2000.0f, 150.0f), 120.0f, msValueToText, milliseconds));
        // Place indices follow placeNames: 0 stereo, 1 and 2 the single channels, 3 mid, 4 side.
        group->addChild (makeChoice (id ("place"), prefix + "Kanal", placeNames, 0));
        layout.add (std::move (group));
    }

    return layout;
}
