/*
 * Checks the parameter table that hosts see: 99 parameters in a fixed order, three globals and
 * then twelve fields for each of eight bands, with their ids, names, groups, ranges, defaults and
 * texts, and how typed text is read back. The ParameterTable fixture owns one processor and
 * resolves ids through its apvts, and idsFor turns a band field name into its eight ids. The last
 * tests hold each text function to the values where its rounding or format changes, and hold a
 * typed number to the exact value a saved state with that number runs at.
 */
#include "TestHelpers.h"
#include "WellenbildmeisterProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace
{
struct Field
{
    const char* id;
    const char* name;
};

// The band fields in host order, with their German display names.
const std::vector<Field> bandFields {
    { "used", "vorhanden" },
    { "on", "aktiv" },
    { "type", "Typ" },
    { "freq", "Frequenz" },
    { "gain", "Gain" },
    { "q", "Q" },
    { "slope", "Steilheit" },
    { "range", "Dynamik" },
    { "thresh", "Schwelle" },
    { "attack", "Attack" },
    { "release", "Release" },
    { "place", "Kanal" },
};

// Builds the string from UTF-8 bytes, so a multi-byte sequence such as the plus-minus sign becomes
// one character instead of one per byte.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

class ParameterTable : public ::testing::Test
{
protected:
    // Throwing on an unknown id makes a mistyped id fail the test with its name instead of
    // dereferencing null.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    // Global IDs as they are, band field names expanded for every band.
    std::vector<juce::String> idsFor (const juce::String& idOrField) const
    {
        if (idOrField == "output" || idOrField == "analyzer" || idOrField == "scale")
            return { idOrField };

        std::vector<juce::String> ids;
        // Bands count from 1 in ids: the field q gives b1_q through b8_q.
        for (int band = 1; band <= 8; ++band)
            ids.push_back ("b" + juce::String (band) + "_" + idOrField);
        return ids;
    }

    WellenbildmeisterProcessor processor;
};

// Builds the expected ids and names from the three globals and then bandFields for each band, and
// compares every position of the host's flat list.
TEST_F (ParameterTable, HostOrderIdsAndNames)
{
    std::vector<Field> expected { { "output", "Ausgang" }, { "analyzer", "Analyzer" }, { "scale", "Skala" } };
    std::vector<juce::String> ids, names;
    for (const auto& e : expected)
    {
        ids.push_back (e.id);
        names.push_back (e.name);
    }
    for (int band = 1; band <= 8; ++band)
        for (const auto& field : bandFields)
        {
            ids.push_back ("b" + juce::String (band) + "_" + field.id);
            names.push_back ("Band " + juce::String (band) + " " + field.name);
        }

    const auto& parameters = processor.getParameters();
    // 99 is the 3 globals plus 8 bands of 12 fields.
    ASSERT_EQ (parameters.size(), 99);
    ASSERT_EQ (ids.size(), 99u);

    for (int index = 0; index < 99; ++index)
    {
        SCOPED_TRACE ("index " + std::to_string (index));
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, ids[(size_t) index]);
        EXPECT_EQ (withId->getName (100), names[(size_t) index]);
        // The index each parameter reports must equal its position, its version hint must be 1,
        // and the apvts lookup by id must return that same object.
        EXPECT_EQ (withId->getParameterIndex(), index);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (processor.apvts.getParameter (ids[(size_t) index]), withId);
    }

    // A few positions hosts rely on, spelled out.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[3])->paramID, "b1_used");
    // Positions follow from 3 + 12 × band + field, counting both from zero: b1_place is 3 + 11 =
    // 14, band 3 Frequenz is 3 + 24 + 3 = 30 and b8_place is 3 + 84 + 11 = 98.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[14])->paramID, "b1_place");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[30])->getName (100), "Band 3 Frequenz");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[98])->paramID, "b8_place");
}

// bandParamId takes a band counted from zero and writes it one higher into the id.
TEST_F (ParameterTable, BandParamIdBuildsTheIdsOfEveryBand)
{
    for (int b = 0; b < 8; ++b)
        for (const auto& field : bandFields)
        {
            const auto id = bandParamId (b, field.id);
            SCOPED_TRACE (id.toStdString());
            EXPECT_EQ (id, "b" + juce::String (b + 1) + "_" + field.id);
            EXPECT_NE (processor.apvts.getParameter (id), nullptr);
        }

    // Outside 0 to 7 it still builds an id, e.g. -1 gives b0_freq and 8 gives b9_freq, but neither
    // a parameter nor a raw value exists under it.
    for (int outside : { -1, 8, 9, 100 })
    {
        const auto id = bandParamId (outside, "freq");
        SCOPED_TRACE (id.toStdString());
        EXPECT_EQ (id, "b" + juce::String (outside + 1) + "_freq");
        EXPECT_EQ (processor.apvts.getParameter (id), nullptr);
        EXPECT_EQ (processor.apvts.getRawParameterValue (id), nullptr);
    }
}

TEST_F (ParameterTable, GroupsHoldEachBandsTwelveParameters)
{
    const auto& root = processor.getParameterTree();
    const auto& parameters = processor.getParameters();

    std::vector<const juce::AudioProcessorParameterGroup::AudioProcessorParameterNode*> nodes (root.begin(), root.end());
    // Eleven top-level nodes: the three globals as bare parameters, then one group per band.
    ASSERT_EQ (nodes.size(), 11u);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (nodes[(size_t) i]->getParameter(), parameters[i]) << "global parameter " << i << " sits outside every group";

    for (int b = 0; b < 8; ++b)
    {
        const auto number = juce::String (b + 1);
        SCOPED_TRACE ("band " + number.toStdString());
        const auto* group = nodes[(size_t) (3 + b)]->getGroup();
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getID(), "band" + number);
        EXPECT_EQ (group->getName(), "Band " + number);
        EXPECT_EQ (group->getSeparator(), " | ");
        // Band groups hold parameters only, with no subgroups.
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        const auto children = group->getParameters (false);
        ASSERT_EQ (children.size(), 12);
        // Group children must be the very objects of the flat list in field order, so band b's
        // field k is parameters[3 + 12b + k].
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ (children[k], parameters[3 + 12 * b + k]) << "field " << k;
    }
}

TEST_F (ParameterTable, FloatRangesStepsSkewsDefaultsAndTexts)
{
    struct Case
    {
        const char* idOrField;
        float min, max, step, skew, centre; // centre: plain value at normalised 0.5
        float defaultValue;                 // NaN: per band, from defaultBandFrequencies
        float sampleValue;
        const char* sampleText;
    };
    const auto perBand = std::numeric_limits<float>::quiet_NaN();
    // centre is the plain value at normalised 0.5, which the skew sets: the frequency skew puts
    // 1000 Hz halfway along 10 to 30000 Hz, and release's puts 150 ms there.
    const Case cases[] {
        { "output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, 0.0f, 3.0f, "+3.0 dB" },
        { "freq", 10.0f, 30000.0f, 0.0f, 0.2032145f, 1000.0f, perBand, 2500.0f, "2.50 kHz" },
        { "gain", -30.0f, 30.0f, 0.01f, 1.0f, 0.0f, 0.0f, -24.0f, "-24.0 dB" },
        { "q", 0.1f, 30.0f, 0.0f, 0.1978601f, 1.0f, 0.707f, 0.707f, "0.71" },
        { "range", -30.0f, 30.0f, 0.01f, 1.0f, 0.0f, 0.0f, 12.0f, "+12.0 dB" },
        { "thresh", -80.0f, 0.0f, 0.1f, 1.0f, -40.0f, -24.0f, -24.0f, "-24.0 dB" },
        { "attack", 0.1f, 200.0f, 0.0f, 0.2306429f, 10.0f, 10.0f, 0.1f, "0.1 ms" },
        { "release", 5.0f, 2000.0f, 0.0f, 0.2643919f, 150.0f, 120.0f, 120.0f, "120 ms" },
    };

    for (const auto& c : cases)
    {
        // For a global id idsFor yields one id, so b stays 0; for a band field b runs 0 to 7 and
        // picks the band's entry in defaultBandFrequencies for the frequency row.
        const auto ids = idsFor (c.idOrField);
        for (size_t b = 0; b < ids.size(); ++b)
        {
            SCOPED_TRACE (ids[b].toStdString());
            auto& base = parameter (ids[b]);
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (&base);
            ASSERT_NE (p, nullptr);
            const auto& range = p->getNormalisableRange();
            EXPECT_EQ (range.start, c.min);
            EXPECT_EQ (range.end, c.max);
            EXPECT_EQ (range.interval, c.step);
            EXPECT_NEAR (range.skew, c.skew, 1.0e-6f);
            EXPECT_FALSE (range.symmetricSkew);
            // Tolerances scale with the range width: 1e-4 of the frequency range is about 3 Hz, of
            // the gain range 0.006 dB.
            EXPECT_NEAR (p->convertFrom0to1 (0.5f), c.centre, 1.0e-4f * (c.max - c.min));

            const auto expectedDefault = std::isnan (c.defaultValue) ? defaultBandFrequencies[b] : c.defaultValue;
            EXPECT_NEAR (p->convertFrom0to1 (base.getDefaultValue()), expectedDefault, 1.0e-5f * (c.max - c.min));
            // The raw value the engine reads must start at the same default as the one the host
            // sees.
            EXPECT_NEAR (processor.apvts.getRawParameterValue (ids[b])->load(), expectedDefault, 1.0e-5f * (c.max - c.min));

            // The text a host shows, asked for with a short maximum length.
            EXPECT_EQ (base.getText (p->convertTo0to1 (c.sampleValue), 4), c.sampleText);
        }
    }

    // The default release lies below the middle of its knob.
    EXPECT_LT (parameter ("b1_release").getDefaultValue(), 0.5f);
}

TEST_F (ParameterTable, ChoiceAndBoolTextsAndDefaults)
{
    struct Case
    {
        const char* idOrField;
        std::vector<juce::String> choices;
        int defaultIndex;
        float defaultNormalised;
    };
    // defaultNormalised is index / (count - 1): analyzer index 3 of 0 to 3 gives 1, scale index 1
    // of 0 to 3 gives 1/3, slope index 3 of 0 to 5 gives 0.6.
    const Case cases[] {
        { "analyzer", { "Aus", "Pre", "Post", "Beide" }, 3, 1.0f },
        { "scale", { utf8 ("\xc2\xb1"
                           "6 dB"),
                     utf8 ("\xc2\xb1"
                           "12 dB"),
                     utf8 ("\xc2\xb1"
                           "24 dB"),
                     utf8 ("\xc2\xb1"
                           "30 dB") },
          1,
          1.0f / 3.0f },
        { "type", { "Glocke", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "Bandpass" }, 0, 0.0f },
        { "slope", { "6 dB/Okt", "12 dB/Okt", "18 dB/Okt", "24 dB/Okt", "36 dB/Okt", "48 dB/Okt" }, 3, 0.6f },
        { "place", { "Stereo", "Links", "Rechts", "Mid", "Side" }, 0, 0.0f },
    };

    for (const auto& c : cases)
        for (const auto& id : idsFor (c.idOrField))
        {
            SCOPED_TRACE (id.toStdString());
            auto& base = parameter (id);
            auto* p = dynamic_cast<juce::AudioParameterChoice*> (&base);
            ASSERT_NE (p, nullptr);
            ASSERT_EQ (p->choices.size(), (int) c.choices.size());
            for (int i = 0; i < p->choices.size(); ++i)
            {
                EXPECT_EQ (p->choices[i], c.choices[(size_t) i]);
                // Every entry's text must come back through the host's text call as well as from
                // the choices list.
                EXPECT_EQ (base.getText (p->convertTo0to1 ((float) i), 4), c.choices[(size_t) i]);
            }
            EXPECT_EQ (p->getIndex(), c.defaultIndex);
            EXPECT_NEAR (base.getDefaultValue(), c.defaultNormalised, 1.0e-6f);
            // The raw value of a choice is its index, not the normalised value.
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), (float) c.defaultIndex);
        }

    // The plus-minus sign is one character, U+00B1, not two Latin-1 bytes.
    const auto& scaleChoices = dynamic_cast<juce::AudioParameterChoice&> (parameter ("scale")).choices;
    // Five characters: the sign followed by "6 dB".
    EXPECT_EQ (scaleChoices[0].length(), 5);
    EXPECT_EQ (scaleChoices[0][0], (juce::juce_wchar) 0x00b1);

    // used starts off and on starts on, and the raw value of each is 0 or 1.
    for (const auto& [field, defaultOn] : { std::pair { "used", false }, std::pair { "on", true } })
        for (const auto& id : idsFor (field))
        {
            SCOPED_TRACE (id.toStdString());
            auto& base = parameter (id);
            EXPECT_TRUE (base.isBoolean());
            EXPECT_EQ (base.getDefaultValue(), defaultOn ? 1.0f : 0.0f);
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), defaultOn ? 1.0f : 0.0f);
        }
}

// A switch, as hosts, the editor and the engine see it: a boolean of two steps named "Off"
// and "On", that holds and reports only 0 or 1 whatever normalised value it is handed (the
// framework's rounding), and its default in place of a value that is not a finite number.
TEST_F (ParameterTable, SwitchesHoldAndReportOnlyOffOrOn)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float handed;
        float whenOffByDefault, whenOnByDefault;
    };
    // Handed values from 0.5 up hold as on and those below, including -1 and the tiny 1e-40, as
    // off; only NaN and the infinities give the default, so only there do the two columns differ.
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1.0f },
        { 0.3f, 0.0f, 0.0f },
        { 0.49f, 0.0f, 0.0f },
        { 0.5f, 1.0f, 1.0f },
        { 0.8f, 1.0f, 1.0f },
        { -0.0f, 0.0f, 0.0f },
        { -1.0f, 0.0f, 0.0f },
        { 2.0f, 1.0f, 1.0f },
        { 1.0e-40f, 0.0f, 0.0f },
        { notANumber, 0.0f, 1.0f },
        { -notANumber, 0.0f, 1.0f },
        { infinity, 0.0f, 1.0f },
        { -infinity, 0.0f, 1.0f },
    };

    for (const auto* id : { "b1_used", "b8_on" })
    {
        auto& p = parameter (id);
        EXPECT_TRUE (p.isBoolean());
        EXPECT_TRUE (p.isDiscrete());
        // Two steps with range 0 to 1 and interval 1, so a switch has no value between off and on.
        EXPECT_EQ (p.getNumSteps(), 2);
        EXPECT_EQ (p.getAllValueStrings(), (juce::StringArray { "Off", "On" }));
        EXPECT_EQ (p.getText (0.0f, 0), "Off");
        EXPECT_EQ (p.getText (0.49f, 0), "Off");
        EXPECT_EQ (p.getText (0.5f, 0), "On");
        EXPECT_EQ (p.getText (1.0f, 0), "On");

        const auto range = p.getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 1.0f);
        EXPECT_EQ (range.interval, 1.0f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (id) + " handed " + std::to_string (c.handed));
            p.setValueNotifyingHost (0.5f);
            p.setValueNotifyingHost (0.0f); // a change to report from either side
            p.setValueNotifyingHost (c.handed);
            // b1_used is off by default and b8_on on, so each takes its own column.
            const auto expected = p.getDefaultValue() == 0.0f ? c.whenOffByDefault : c.whenOnByDefault;
            EXPECT_EQ (p.getValue(), expected);
            // Host, engine and displayed text must agree on the value the switch settled at.
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), expected);
            EXPECT_EQ (p.getCurrentValueAsText(), expected == 1.0f ? "On" : "Off");
        }
    }
}

TEST_F (ParameterTable, AttributesAndAutomation)
{
    int automatable = 0;
    for (auto* p : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        SCOPED_TRACE (withId->paramID.toStdString());
        // analyzer and scale are the only parameters hosts cannot automate, which leaves 99 - 2 =
        // 97.
        const auto hostOnly = withId->paramID == "analyzer" || withId->paramID == "scale";
        EXPECT_EQ (p->isAutomatable(), ! hostOnly);
        automatable += p->isAutomatable() ? 1 : 0;
        EXPECT_EQ (p->getLabel(), juce::String());
        // No unit label and the generic category for every parameter.
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
    }
    EXPECT_EQ (automatable, 97);
}

TEST_F (ParameterTable, TypedTextSetsEveryParameterKind)
{
    const auto unchanged = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* id;
        const char* text;
        float expected; // plain value; NaN: the parameter keeps the value it has
    };
    const Case cases[] {
        // Frequency: Hz, kHz or "k", point or comma, spaces, a plus sign; limited to its range.
        { "b1_freq", "3.00 kHz", 3000.0f },
        { "b1_freq", "2,5 kHz", 2500.0f },
        { "b1_freq", "1.5k", 1500.0f },
        { "b1_freq", " 1.5 K ", 1500.0f },
        { "b1_freq", "440", 440.0f },
        { "b1_freq", "440 Hz", 440.0f },
        { "b1_freq", "250hz", 250.0f },
        { "b1_freq", "+100 Hz", 100.0f },
        { "b1_freq", ".5 kHz", 500.0f },
        { "b1_freq", "50000", 30000.0f },
        { "b1_freq", "45 kHz", 30000.0f },
        { "b1_freq", "5 Hz", 10.0f },
        { "b1_freq", "-3", 10.0f },
        { "b1_freq", "Hallo", unchanged },
        { "b1_freq", "", unchanged },
        { "b1_freq", "kHz", unchanged },
        { "b1_freq", "3 ms", unchanged },
        { "b1_freq", "1.2.3", unchanged },
        // Decibels.
        { "b1_gain", "-3,5 dB", -3.5f },
        { "b1_gain", "+4.0 dB", 4.0f },
        { "b1_gain", "4", 4.0f },
        { "b1_gain", "-6db", -6.0f },
        { "b1_gain", "40 dB", 30.0f },
        { "b1_gain", "-0.0 dB", 0.0f },
        { "output", "+6 dB", 6.0f },
        { "output", "-30", -24.0f },
        { "b2_range", "-6,25 dB", -6.25f },
        { "b3_thresh", "-40,5 dB", -40.5f },
        { "b3_thresh", "12 dB", 0.0f },
        { "b3_thresh", "tief", unchanged },
        // Q has no unit.
        { "b4_q", "0,71", 0.71f },
        { "b4_q", " 2 ", 2.0f },
        { "b4_q", "50", 30.0f },
        { "b4_q", "Q", unchanged },
        { "b4_q", "2 dB", unchanged },
        // Times in ms or s.
        { "b5_attack", "0,5 ms", 0.5f },
        { "b5_attack", "20", 20.0f },
        { "b5_attack", "0.05 s", 50.0f },
        { "b5_attack", "1 s", 200.0f },
        { "b5_attack", "schnell", unchanged },
        { "b6_release", "1.2 s", 1200.0f },
        { "b6_release", "300 ms", 300.0f },
        { "b6_release", "1 ms", 5.0f },
        // Choices and switches take their own texts, in any case and with spaces around.
        { "b1_type", "Low Shelf", 1.0f },
        { "b1_type", " notch ", 5.0f },
        { "b1_type", "Hallo", unchanged },
        { "b1_slope", "12 dB/Okt", 1.0f },
        { "b1_slope", "Hallo", unchanged },
        { "b1_place", "Rechts", 2.0f },
        { "b1_place", "", unchanged },
        { "analyzer", "Post", 2.0f },
        { "analyzer", "Hallo", unchanged },
        { "scale", "\xc2\xb1"
                   "24 dB",
          2.0f },
        { "scale", "Hallo", unchanged },
        { "b1_used", "On", 1.0f },
        { "b1_used", "off", 0.0f },
        { "b1_used", "Hallo", unchanged },
        { "b1_on", "Off", 0.0f },
        { "b1_on", "on", 1.0f },
        { "b1_on", "Hallo", unchanged },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const auto& range = p.getNormalisableRange();
        // Start from a value that no case asks for, in either position of a switch.
        for (float start : { 0.2f, 0.8f })
        {
            SCOPED_TRACE (std::string (c.id) + " \"" + c.text + "\" from " + std::to_string (start));
            p.setValueNotifyingHost (start);
            const auto current = p.getValue();
            // getValueForText returns a normalised value without setting it; for text it cannot
            // read, the result must equal the value already held, from either start.
            const auto result = p.getValueForText (utf8 (c.text));
            if (std::isnan (c.expected))
                EXPECT_EQ (result, current);
            else
                EXPECT_NEAR (p.convertFrom0to1 (result), c.expected, 1.0e-5f * (range.end - range.start));
        }
    }
}

// A typed number runs at exactly the value that a state holding that number runs at: typed
// numbers as people write them, and every text the value texts show, typed back in through
// the host's text entry.
TEST_F (ParameterTable, TypedTextRunsAsAStateHoldingItsNumber)
{
    struct Typed
    {
        const char* id;
        const char* text;
        double number; // in the parameter's own unit
    };
    const Typed typed[] {
        { "b1_freq", "1.00 kHz", 1000.0 },
        { "b1_freq", "2.5 kHz", 2500.0 },
        { "b1_freq", "12.0 kHz", 12000.0 },
        { "b1_freq", "60 Hz", 60.0 },
        { "b1_freq", "440", 440.0 },
        { "b1_freq", "30.0 kHz", 30000.0 },
        { "b1_q", "0.71", 0.71 },
        { "b1_q", "0,81", 0.81 },
        { "b1_q", "12.0", 12.0 },
        { "b1_attack", "0.1 ms", 0.1 },
        { "b1_attack", "10 ms", 10.0 },
        { "b1_release", "120 ms", 120.0 },
        { "b1_release", "1.2 s", 1200.0 },
        { "b1_gain", "+3.5 dB", 3.5 },
        { "b1_range", "-6.25 dB", -6.25 },
        { "b1_thresh", "-24.0 dB", -24.0 },
        { "output", "-0.1 dB", -0.1 },
    };

    // Nine digits tell every two floats apart.
    const auto exactly = [] (float value) {
        std::ostringstream text;
        text << std::setprecision (9) << value;
        return text.str();
    };
    // States go to a second processor, so loading one never disturbs the fixture's processor that
    // takes typed text.
    WellenbildmeisterProcessor fromState;
    const auto runningOfState = [&fromState] (const juce::String& id, double number) {
        // Loads a state holding this number for id and returns the raw value that then runs.
        const auto bytes = testing_helpers::stateHolding (id, number);
        fromState.setStateInformation (bytes.getData(), (int) bytes.getSize());
        return fromState.apvts.getRawParameterValue (id)->load();
    };
    // Types text the way a host's text entry does: text to a normalised value, then that value set
    // as a host change.
    const auto runningOfTyped = [this] (const juce::String& id, const juce::String& text) {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.getValueForText (text));
        return processor.apvts.getRawParameterValue (id)->load();
    };

    // Where a range cannot hold the number itself in single precision (1000 Hz on the skewed
    // frequency range, -0.1 dB on the output's steps), both run a float step or so away.
    for (const auto& c : typed)
    {
        SCOPED_TRACE (std::string (c.id) + " \"" + c.text + "\"");
        const auto running = runningOfTyped (c.id, utf8 (c.text));
        // Equal nine-digit strings mean equal floats, and a failure shows both values readably.
        EXPECT_EQ (exactly (running), exactly (runningOfState (c.id, c.number)));
        // The running value must also sit within 1e-5 of the number relative to its size, e.g.
        // within 0.01 Hz of 1000 Hz.
        EXPECT_NEAR (running, c.number, 1.0e-5 * std::max (1.0, std::abs (c.number)));
    }

    // Every text shown along each float parameter's range, typed back in.
    constexpr int positions = 400;
    // Mismatches are gathered rather than asserted one by one: 8 ids at 401 positions make 3208
    // texts, and the failure reports how many and the first.
    std::vector<std::string> mismatches;
    for (const auto* id : { "output", "b1_freq", "b1_gain", "b1_q", "b1_range", "b1_thresh", "b1_attack", "b1_release" })
    {
        auto& p = parameter (id);
        for (int i = 0; i <= positions; ++i)
        {
            // Positions i / 400 from 0 to 1 inclusive, shown with no limit on length.
            const auto text = p.getText ((float) i / (float) positions, 0);
            const auto viaText = runningOfTyped (id, text);
            // numberShownBy reads the number back out of the shown text, so the state holds
            // exactly the number a person would copy from the display.
            const auto viaState = runningOfState (id, testing_helpers::numberShownBy (text));
            if (viaText != viaState)
                mismatches.push_back (std::string (id) + " \"" + text.toStdString() + "\" runs at " + exactly (viaText)
                                      + ", a state holding its number at " + exactly (viaState));
        }
    }
    EXPECT_TRUE (mismatches.empty()) << mismatches.size() << " texts, the first: " << (mismatches.empty() ? "" : mismatches.front());
}

// What each text function shows for the values that hosts and the editor really hand it:
// a plain value taken to the normalised range and back, as the framework stores it.
TEST_F (ParameterTable, TextsOfValuesAfterANormalisedRoundTrip)
{
    struct Case
    {
        const char* id;
        float value;
        const char* expected;
    };
    // Values on each side of the points where a format or rounding changes: 999 Hz against 1.00
    // kHz, tiny gains showing 0.0 dB without a sign, Q and times dropping a decimal from 10.
    const Case cases[] {
        { "b1_freq", 10.0f, "10 Hz" },
        { "b1_freq", 999.0f, "999 Hz" },
        { "b1_freq", 1000.0f, "1.00 kHz" },
        { "b1_freq", 1010.0f, "1.01 kHz" },
        { "b1_freq", 9990.0f, "9.99 kHz" },
        { "b1_freq", 10000.0f, "10.0 kHz" },
        { "b1_freq", 10100.0f, "10.1 kHz" },
        { "b1_freq", 30000.0f, "30.0 kHz" },
        { "b1_gain", 0.0f, "0.0 dB" },
        { "b1_gain", 0.01f, "0.0 dB" },
        { "b1_gain", -0.01f, "0.0 dB" },
        { "b1_gain", -0.04f, "0.0 dB" },
        { "b1_gain", 0.1f, "+0.1 dB" },
        { "b1_gain", -0.1f, "-0.1 dB" },
        { "b1_gain", -30.0f, "-30.0 dB" },
        { "b1_gain", 30.0f, "+30.0 dB" },
        { "b1_range", -0.01f, "0.0 dB" },
        { "b1_range", 0.1f, "+0.1 dB" },
        { "b1_thresh", 0.0f, "0.0 dB" },
        { "b1_thresh", -0.1f, "-0.1 dB" },
        { "b1_thresh", -80.0f, "-80.0 dB" },
        { "output", 0.0f, "0.0 dB" },
        { "output", -0.1f, "-0.1 dB" },
        { "output", 0.1f, "+0.1 dB" },
        { "b1_q", 0.1f, "0.10" },
        { "b1_q", 1.0f, "1.00" },
        { "b1_q", 9.99f, "9.99" },
        { "b1_q", 10.0f, "10.0" },
        { "b1_q", 30.0f, "30.0" },
        { "b1_attack", 0.1f, "0.1 ms" },
        { "b1_attack", 9.9f, "9.9 ms" },
        { "b1_attack", 10.0f, "10 ms" },
        { "b1_attack", 200.0f, "200 ms" },
        { "b1_release", 5.0f, "5.0 ms" },
        { "b1_release", 9.9f, "9.9 ms" },
        { "b1_release", 10.0f, "10 ms" },
        { "b1_release", 150.0f, "150 ms" },
        { "b1_release", 2000.0f, "2000 ms" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        SCOPED_TRACE (std::string (c.id) + " " + std::to_string (c.value));
        // The value itself and its two float neighbours, each after the round trip.
        for (float value : { std::nextafter (c.value, -1.0e9f), c.value, std::nextafter (c.value, 1.0e9f) })
        {
            // Clamping keeps a neighbour of a range end inside the range, e.g. the float just
            // below 10 Hz becomes 10 Hz, before the round trip through normalised.
            const auto normalised = p.convertTo0to1 (juce::jlimit (p.getNormalisableRange().start, p.getNormalisableRange().end, value));
            // The message shows the plain value the round trip produced, which may differ from
            // value in its last bits.
            EXPECT_EQ (p.getText (normalised, 0), juce::String (c.expected)) << "from " << value << " via " << p.convertFrom0to1 (normalised);
        }
    }

    // Every band's default frequency, as its knob first shows it.
    const char* const defaults[] { "60 Hz", "150 Hz", "400 Hz", "1.00 kHz", "2.50 kHz", "6.00 kHz", "12.0 kHz", "18.0 kHz" };
    for (int b = 0; b < 8; ++b)
    {
        // bandParamId counts bands from zero, so b matches the index into defaults.
        auto& p = parameter (bandParamId (b, "freq"));
        EXPECT_EQ (p.getText (p.getDefaultValue(), 0), juce::String (defaults[b])) << "band " << b + 1;
    }
}

// Calls each text function directly rather than through a parameter, at the values where its
// format or rounding changes.
TEST (ValueTexts, BoundaryCases)
{
    using ToText = juce::String (*) (float, int);
    struct Case
    {
        const char* function;
        ToText toText;
        float value;
        const char* expected;
    };
    // Hz shows whole hertz until the value rounds to 1000, so 999.4 gives 999 Hz and 999.6 gives
    // 1.00 kHz; dB shows a sign except where it rounds to 0.0, so 0.05 gives +0.1 dB and
    // -0.0499999 gives 0.0 dB; ms and Q drop a decimal from the point that rounds to 10.
    const Case cases[] {
        { "hz", hzValueToText, 60.0f, "60 Hz" },
        { "hz", hzValueToText, 999.4f, "999 Hz" },
        { "hz", hzValueToText, 999.6f, "1.00 kHz" }, // shown rounded, it is 1000
        { "hz", hzValueToText, 999.99988f, "1.00 kHz" },
        { "hz", hzValueToText, 1000.0f, "1.00 kHz" },
        { "hz", hzValueToText, 2500.0f, "2.50 kHz" },
        { "hz", hzValueToText, 9994.9f, "9.99 kHz" },
        { "hz", hzValueToText, 9999.0f, "10.0 kHz" },
        { "hz", hzValueToText, 9999.998f, "10.0 kHz" },
        { "hz", hzValueToText, 10000.0f, "10.0 kHz" },
        { "hz", hzValueToText, 12000.0f, "12.0 kHz" },
        { "hz", hzValueToText, 30000.0f, "30.0 kHz" },
        { "db", dbValueToText, 0.05f, "+0.1 dB" },
        { "db", dbValueToText, -0.05f, "-0.1 dB" },
        { "db", dbValueToText, 0.04f, "0.0 dB" },
        { "db", dbValueToText, -0.04f, "0.0 dB" },
        { "db", dbValueToText, -0.0499999f, "0.0 dB" },
        { "db", dbValueToText, 0.0f, "0.0 dB" },
        { "db", dbValueToText, -0.0f, "0.0 dB" },
        { "db", dbValueToText, 3.0f, "+3.0 dB" },
        { "db", dbValueToText, -24.0f, "-24.0 dB" },
        { "db", dbValueToText, 24.0f, "+24.0 dB" },
        { "db", dbValueToText, 30.0f, "+30.0 dB" },
        { "db", dbValueToText, -80.0f, "-80.0 dB" },
        { "ms", msValueToText, 0.1f, "0.1 ms" },
        { "ms", msValueToText, 9.94f, "9.9 ms" },
        { "ms", msValueToText, 9.96f, "10 ms" },
        { "ms", msValueToText, 9.9999995f, "10 ms" },
        { "ms", msValueToText, 10.0f, "10 ms" },
        { "ms", msValueToText, 120.0f, "120 ms" },
        { "ms", msValueToText, 2000.0f, "2000 ms" },
        { "q", qValueToText, 0.1f, "0.10" },
        { "q", qValueToText, 0.707f, "0.71" },
        { "q", qValueToText, 9.99f, "9.99" },
        { "q", qValueToText, 9.9999f, "10.0" },
        { "q", qValueToText, 10.0f, "10.0" },
        { "q", qValueToText, 12.0f, "12.0" },
        { "q", qValueToText, 30.0f, "30.0" },
    };

    // Each value is tried with a maximum length of 4 and of 1024 and must give the same text, so
    // the functions take no notice of the limit even where the text is longer, as "-24.0 dB" is.
    for (const auto& c : cases)
        for (int maximumLength : { 4, 1024 })
        {
            SCOPED_TRACE (std::string (c.function) + " " + std::to_string (c.value) + " max " + std::to_string (maximumLength));
            EXPECT_EQ (c.toText (c.value, maximumLength), c.expected);
        }
}
} // namespace
