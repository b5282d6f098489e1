// Long pastes into a value box or a host's text entry: read right, and read in one pass.
#include "TypedNumber.h"
#include "WellenbildmeisterProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
// A pointer to the characters of a string that counts every read and every step it makes.
struct CountingPointer
{
    juce::juce_wchar operator*() const
    {
        ++*steps;
        return *characters;
    }

    CountingPointer& operator++()
    {
        ++*steps;
        ++characters;
        return *this;
    }

    juce::CharPointer_UTF8 characters;
    long* steps;
};

constexpr int pasteLength = 100000;

std::string repeated (char c, int count = pasteLength)
{
    return std::string ((size_t) count, c);
}

struct Paste
{
    const char* name;
    const char* id;
    std::string text;
    float expected; // plain value; NaN: the parameter keeps the value it has
};

std::vector<Paste> longPastes()
{
    const auto unchanged = std::numeric_limits<float>::quiet_NaN();
    return {
        { "leading zeros", "b1_freq", repeated ('0') + "1.5 kHz", 1500.0f },
        { "a number beyond every float", "b1_freq", "1" + repeated ('0'), 30000.0f },
        { "a negative number beyond every float", "b1_gain", "-" + repeated ('9') + " dB", -30.0f },
        { "a number below every float", "b1_q", "0," + repeated ('0') + "1", 0.1f },
        { "many decimals", "b1_attack", "2." + repeated ('5') + " ms", 2.5555556f },
        { "spaces around", "b1_release", repeated (' ') + "440" + repeated (' '), 440.0f },
        { "a word after the digits", "b1_freq", repeated ('7') + "x", unchanged },
        { "a long unit", "b1_freq", "5 " + repeated ('k'), unchanged },
        { "digits after the unit", "b1_gain", "3 dB" + repeated ('3'), unchanged },
        { "letters alone", "b1_q", repeated ('q'), unchanged },
        { "digits and letters beyond ASCII", "b1_thresh", repeated ('1', pasteLength / 2) + "\xc3\xa4" + repeated ('1', pasteLength / 2), unchanged },
    };
}
} // namespace

TEST (TypedNumber, LongPastesReadAsTheNumberTheyHold)
{
    WellenbildmeisterProcessor processor;
    for (const auto& paste : longPastes())
    {
        SCOPED_TRACE (paste.name);
        auto& parameter = *processor.apvts.getParameter (paste.id);
        parameter.setValueNotifyingHost (0.3f);
        const auto before = parameter.getValue();

        const auto normalised = parameter.getValueForText (juce::String::fromUTF8 (paste.text.data(), (int) paste.text.size()));
        if (std::isnan (paste.expected))
            EXPECT_EQ (normalised, before);
        else
            EXPECT_NEAR (parameter.convertFrom0to1 (normalised), paste.expected, 1.0e-5f * std::max (1.0f, std::abs (paste.expected)));
    }
}

// The reader steps through a paste once: at most one read and one step per character, so the
// work grows with the length of the paste and no faster.
TEST (TypedNumber, ReadsEachCharacterOfALongPasteOnce)
{
    const std::vector<TypedUnit> units { { "", 1.0 }, { "db", 1.0 }, { "ms", 1.0 }, { "khz", 1000.0 } };
    for (const auto& paste : longPastes())
    {
        SCOPED_TRACE (paste.name);
        const auto text = juce::String::fromUTF8 (paste.text.data(), (int) paste.text.size());
        long steps = 0;
        readTypedNumber (CountingPointer { text.getCharPointer(), &steps }, units);
        EXPECT_LE (steps, 2L * (text.length() + 1));
    }
}
