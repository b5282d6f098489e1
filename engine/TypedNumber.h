#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

// A unit that typed text may name after its number.
struct TypedUnit
{
    const char* name; // lower case; "" for a bare number
    double factor;    // to the parameter's own unit
};

// A number as people type it: an optional sign, digits with a decimal point or comma, then
// one of the units, any case, with or without spaces between and around. Empty for anything
// else.
//
// It steps through the text once, reading each character once, so a long paste costs only its
// length. It takes any character pointer that ends at a zero (the framework's string pointers),
// which lets a test hand it one that counts its steps.
template <typename CharPointer>
std::optional<float> readTypedNumber (CharPointer text, const std::vector<TypedUnit>& units)
{
    using juce::CharacterFunctions;

    // More whole digits than these make a number beyond every float; decimals beyond these
    // lie below the smallest float, and the framework's reader takes 17 significant digits.
    constexpr int mostWholeDigits = 40;
    constexpr int mostDecimals = 60;

    auto c = *text;
    const auto advance = [&text, &c] {
        ++text;
        c = *text;
    };

    while (CharacterFunctions::isWhitespace (c))
        advance();

    const bool negative = c == '-';
    if (negative || c == '+')
        advance();

    std::string number; // the digits that matter, without leading zeros, and the point
    int wholeDigits = 0, decimals = 0;
    bool anyDigit = false;
    for (; CharacterFunctions::isDigit (c); advance())
    {
        anyDigit = true;
        if (number.empty() && c == '0')
            continue;
        if (++wholeDigits <= mostWholeDigits)
            number += (char) c;
    }
    if (c == '.' || c == ',')
    {
        number += '.';
        for (advance(); CharacterFunctions::isDigit (c); advance())
        {
            anyDigit = true;
            if (++decimals <= mostDecimals)
                number += (char) c;
        }
    }
    if (! anyDigit)
        return {};

    std::string unit;
    for (; c != 0; advance())
    {
        if (c >= 0x80)
            return {}; // no unit has such a character
        unit += (char) CharacterFunctions::toLowerCase (c);
    }
    const auto isSpace = [] (char ch) { return CharacterFunctions::isWhitespace (ch); };
    while (! unit.empty() && isSpace (unit.back()))
        unit.pop_back();
    size_t unitStart = 0;
    while (unitStart < unit.size() && isSpace (unit[unitStart]))
        ++unitStart;
    unit.erase (0, unitStart);

    for (const auto& candidate : units)
    {
        if (unit != candidate.name)
            continue;

        // Beyond the float range it reads as the largest float, which every range limits.
        constexpr auto largest = (double) std::numeric_limits<float>::max();
        const auto magnitude = wholeDigits > mostWholeDigits ? largest
                                                             : CharacterFunctions::getDoubleValue (juce::CharPointer_ASCII (number.c_str()));
        return (float) juce::jlimit (-largest, largest, (negative ? -magnitude : magnitude) * candidate.factor);
    }
    return {};
}
