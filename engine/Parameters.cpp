#include "Parameters.h"

#include "SwitchParameter.h"

namespace
{
constexpr int parameterVersionHint = 1;

juce::ParameterID makeId (const juce::String& id)
{
    return { id, parameterVersionHint };
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      juce::String (*toText) (float, int))
{
    return std::make_unique<juce::AudioParameterFloat> (makeId (id), name, range, defaultValue,
                                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText));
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

juce::String dbValueToText (float value, int)
{
    if (std::abs (value) < 0.05f)
        return "0.0 dB";

    return (value > 0.0f ? "+" : "") + juce::String ((double) value, 1) + " dB";
}

juce::String hzValueToText (float value, int)
{
    if (value >= 1000.0f)
        return juce::String ((double) (value / 1000.0f), value < 10000.0f ? 2 : 1) + " kHz";

    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String msValueToText (float value, int)
{
    if (value < 10.0f)
        return juce::String ((double) value, 1) + " ms";

    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String qValueToText (float value, int)
{
    return juce::String ((double) value, value < 10.0f ? 2 : 1);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Choice = juce::AudioParameterChoice;
    using Bool = SwitchParameter;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat ("output", "Ausgang", makeLinearRange (-24.0f, 24.0f, 0.1f), 0.0f, dbValueToText));

    const auto notAutomatable = juce::AudioParameterChoiceAttributes().withAutomatable (false);
    layout.add (std::make_unique<Choice> (makeId ("analyzer"), "Analyzer",
                                          juce::StringArray { "Aus", "Pre", "Post", "Beide" }, 3, notAutomatable));
    layout.add (std::make_unique<Choice> (makeId ("scale"), "Skala",
                                          juce::StringArray { juce::String::fromUTF8 ("\xc2\xb1" "6 dB"),
                                                              juce::String::fromUTF8 ("\xc2\xb1" "12 dB"),
                                                              juce::String::fromUTF8 ("\xc2\xb1" "24 dB"),
                                                              juce::String::fromUTF8 ("\xc2\xb1" "30 dB") },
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
        group->addChild (std::make_unique<Bool> (id ("used"), prefix + "vorhanden", false));
        group->addChild (std::make_unique<Bool> (id ("on"), prefix + "aktiv", true));
        group->addChild (std::make_unique<Choice> (id ("type"), prefix + "Typ", typeNames, 0));
        group->addChild (makeFloat (bandParamId (b, "freq"), prefix + "Frequenz", makeSkewedRange (10.0f, 30000.0f, 1000.0f),
                                    defaultBandFrequencies[(size_t) b], hzValueToText));
        group->addChild (makeFloat (bandParamId (b, "gain"), prefix + "Gain", makeLinearRange (-30.0f, 30.0f, 0.01f), 0.0f, dbValueToText));
        group->addChild (makeFloat (bandParamId (b, "q"), prefix + "Q", makeSkewedRange (0.1f, 30.0f, 1.0f), 0.707f, qValueToText));
        group->addChild (std::make_unique<Choice> (id ("slope"), prefix + "Steilheit", slopeNames, 3));
        group->addChild (makeFloat (bandParamId (b, "range"), prefix + "Dynamik", makeLinearRange (-30.0f, 30.0f, 0.01f), 0.0f, dbValueToText));
        group->addChild (makeFloat (bandParamId (b, "thresh"), prefix + "Schwelle", makeLinearRange (-80.0f, 0.0f, 0.1f), -24.0f, dbValueToText));
        group->addChild (makeFloat (bandParamId (b, "attack"), prefix + "Attack", makeSkewedRange (0.1f, 200.0f, 10.0f), 10.0f, msValueToText));
        group->addChild (makeFloat (bandParamId (b, "release"), prefix + "Release", makeSkewedRange (5.0f, 2000.0f, 150.0f), 120.0f, msValueToText));
        group->addChild (std::make_unique<Choice> (id ("place"), prefix + "Kanal", placeNames, 0));
        layout.add (std::move (group));
    }

    return layout;
}
