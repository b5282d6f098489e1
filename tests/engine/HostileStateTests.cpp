// State bytes and parameter values as an attacker or a careless host would give them.
#include "TestHelpers.h"
#include "StateTextCheck.h"
#include "fuzz/StateLoadCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Processor = WellenbildmeisterProcessor;
using testing_helpers::getPlain;
using testing_helpers::setPlain;

// Reads the plain value of every parameter in host order, so two snapshots compare as vectors and
// any parameter a load touched shows up as a differing element.
std::vector<float> rawValues (Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (getPlain (processor, state_load_check::idOf (parameter)));
    return values;
}

// Wraps XML text in the binary layout that savedText below reads back: four magic bytes, a
// four-byte length, the text, and a closing zero byte. A lengthField of -1 writes the true text
// size; any other value is written as given, so a test can claim far more bytes than follow, e.g.
// 100000 becomes the bytes 0xa0, 0x86, 0x01, 0x00.
juce::MemoryBlock wrapBytes (const std::string& text, int lengthField = -1)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = (uint32_t) (lengthField < 0 ? (int) text.size() : lengthField);
    // The length goes low byte first: a 300-byte text gives 0x2c, 0x01, 0x00, 0x00.
    const char header[] { (char) (length & 0xff), (char) ((length >> 8) & 0xff), (char) ((length >> 16) & 0xff), (char) (length >> 24) };
    block.append (header, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

// Hands the block over as a host would; setStateInformation returns nothing, so every test judges
// a load only by the values afterwards.
void restore (Processor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Saves the state and returns its text alone: the 8 bytes of magic and length are skipped at the
// front and 9 are taken off the size, which also drops the closing zero byte.
juce::String savedText (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// Builds a document exactly depth elements deep, counting the root as one: depth - 1 empty N
// elements nest inside each other after a PARAM that sets b1_gain to 5. nested (3) gives the root,
// the PARAM, then <N><N></N></N>; the PARAM shows whether the document was taken at all.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth - 1; ++i)
        text += "<N>";
    for (int i = 0; i < depth - 1; ++i)
        text += "</N>";
    return "<WELLENBILDMEISTER><PARAM id=\"b1_gain\" value=\"5\"/>" + text + "</WELLENBILDMEISTER>";
}

// A gain of 5 differs from the default of 0 and from the -3 the refusal test starts from, so
// b1_gain at 5 means a document was taken.
const std::string gainFive = R"(<PARAM id="b1_gain" value="5"/>)";
const std::string root = "<WELLENBILDMEISTER>";
const std::string rootEnd = "</WELLENBILDMEISTER>";

// Returns the file's bytes as a vector for the checker, which takes a pointer and a size.
std::vector<std::uint8_t> readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}
} // namespace

// Replays every saved fuzzer case in the corpus and regressions folders under WBM_FUZZ_CASES
// through state_load_check::check, which returns an empty string when the case ran without fault;
// SCOPED_TRACE names the file in any failure.
TEST (HostileState, SeedAndRegressionCasesLoadSafely)
{
    const juce::File folder (WBM_FUZZ_CASES);
    int count = 0;
    for (const auto* sub : { "corpus", "regressions" })
    {
        for (const auto& file : folder.getChildFile (sub).findChildFiles (juce::File::findFiles, false))
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            const auto bytes = readFile (file);
            EXPECT_EQ (state_load_check::check (bytes.data(), bytes.size()), "");
            ++count;
        }
    }
    // At least ten cases must have run, so a missing or empty folder fails instead of passing with
    // nothing checked.
    EXPECT_GE (count, 10);
}

// Each document breaks the plain XML form in one way and otherwise carries a gain of 5 for band 1,
// so a loader that took any part of it would move b1_gain.
TEST (HostileState, TextsOutsideThePlainFormAreRefusedWithoutChangingAnything)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    const std::vector<Case> cases {
        { "text ends inside a UTF-8 sequence", wrapBytes (root + R"(<PARAM id="b1_gain" value="5)"
                                                                 "\xd6") },
        { "a cut sequence where the length field runs past the data", wrapBytes (root + gainFive + rootEnd + "\xd6", 100000) },
        { "a stray continuation byte", wrapBytes (root + R"(<PARAM id="b1_gain" value="5" x=")"
                                                         "\x80"
                                                         R"("/>)"
                                                  + rootEnd) },
        { "an overlong encoding", wrapBytes (root + R"(<PARAM id="b1_gain" value="5" x=")"
                                                    "\xc0\xaf"
                                                    R"("/>)"
                                             + rootEnd) },
        { "an encoded surrogate", wrapBytes (root + R"(<PARAM id="b1_gain" value="5" x=")"
                                                    "\xed\xa0\x80"
                                                    R"("/>)"
                                             + rootEnd) },
        { "a control character", wrapBytes (root + R"(<PARAM id="b1_gain" value="5" x=")"
                                                   "\x01"
                                                   R"("/>)"
                                            + rootEnd) },
        { "a processing instruction before text", wrapBytes (root + gainFive + "<?x?>a" + rootEnd) },
        { "a processing instruction before the root", wrapBytes ("<?x?>" + root + gainFive + rootEnd) },
        { "a second declaration", wrapBytes (R"(<?xml version="1.0"?><?xml version="1.0"?>)" + root + gainFive + rootEnd) },
        { "a document type", wrapBytes ("<!DOCTYPE W [<!ENTITY e \"5\">]>" + root + gainFive + rootEnd) },
        { "a CDATA section", wrapBytes (root + gainFive + "<![CDATA[x]]>" + rootEnd) },
        { "text inside an element", wrapBytes (root + gainFive + "text" + rootEnd) },
        { "an unknown entity", wrapBytes (root + R"(<PARAM id="b1_gain" value="5&e;"/>)" + rootEnd) },
        { "a reference to character 0", wrapBytes (root + R"(<PARAM id="b1_gain" value="5&#0;"/>)" + rootEnd) },
        { "an unterminated reference", wrapBytes (root + R"(<PARAM id="b1_gain" value="5&#x35)") },
        { "a duplicate value", wrapBytes (root + R"(<PARAM id="b1_gain" value="5" value="8"/>)" + rootEnd) },
        { "a duplicate id", wrapBytes (root + R"(<PARAM id="b1_used" id="b1_gain" value="5"/>)" + rootEnd) },
        { "a mismatched end tag", wrapBytes (root + gainFive + "</WELLENBILDMEISTEX>") },
        { "a missing end tag", wrapBytes (root + gainFive) },
        { "content after the root", wrapBytes (root + gainFive + rootEnd + "<X/>") },
        { "attributes without space between", wrapBytes (root + R"(<PARAM id="b1_gain"value="5"/>)" + rootEnd) },
        { "'<' in a value", wrapBytes (root + R"(<PARAM id="b1_gain" value="5<"/>)" + rootEnd) },
        { "an unterminated comment", wrapBytes (root + gainFive + rootEnd + "<!-- ") },
        { "nesting one too deep", wrapBytes (nested (maximumStateDepth + 1)) },
    };

    Processor processor;
    // Band 1's gain starts at -3, apart from both the default and the 5 in the documents, so the
    // snapshot would show a load that reset values as well as one that applied the gain.
    setPlain (processor, "b1_gain", -3.0f);
    const auto before = rawValues (processor);

    // One processor takes every case in turn, and each must leave all values equal to the first
    // snapshot, so a case that gets through fails under its own trace.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restore (processor, c.data);
        EXPECT_EQ (rawValues (processor), before);
    }
}

// The same gain of 5, written in the looser ways of hand-edited files, must load. The last case
// shows a length field longer than the data is tolerated when the text itself is whole, unlike the
// cut UTF-8 sequence the refusal test lists.
TEST (HostileState, PlainFormsThatPeopleWriteByHandAreAccepted)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    const std::vector<Case> cases {
        { "no declaration", wrapBytes (root + gainFive + rootEnd) },
        { "lines, indents and comments",
          wrapBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- mine -->\n" + root + "\n  <!-- band 1 -->\n  <PARAM\tid = 'b1_gain'  value=\"5\" />\n" + rootEnd + "\n<!-- end -->\n") },
        { "references in values", wrapBytes (root + R"(<PARAM id="b&#49;_gain" value="&#x35;" note="&lt;&amp;&gt;&quot;&apos;"/>)" + rootEnd) },
        { "other text in UTF-8", wrapBytes (root + R"(<PARAM id="b1_gain" value="5" note="Größe ±6 dB 🎚"/>)" + rootEnd) },
        { "nested as deep as allowed", wrapBytes (nested (maximumStateDepth)) },
        { "the length field runs past the data", wrapBytes (root + gainFive + rootEnd, 100000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor per case, so each case on its own must bring b1_gain from its default
        // of 0 to 5.
        Processor processor;
        restore (processor, c.data);
        EXPECT_EQ (getPlain (processor, "b1_gain"), 5.0f);
    }
}

// Each unusable number goes to one parameter ahead of the gain of 5 in the same document; the load
// must skip only that value and still take the rest.
TEST (HostileState, ValuesThatAreNotFiniteNumbersInAStateAreIgnored)
{
    const char* ids[] { "output", "b1_freq", "b1_gain", "b1_q", "b1_thresh", "b1_attack", "b1_release", "b1_type", "b1_used" };
    // Besides what is not finite: numbers the framework's reader would take wrongly, from an
    // exponent that overflows its counter to digits it drops.
    const char* texts[] { "nan", "NaN", "-nan", "inf", "-inf", "1e39", "-1e300", "1e4294967297", "5e-4294967295", "1e99999",
                          "0e4294967297", "0.0000000000000000000001", "1234567890123456789", "3.0000000000000000001e1",
                          "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000e-400" };

    for (const auto* id : ids)
    {
        for (const auto* text : texts)
        {
            SCOPED_TRACE (std::string (id) + " = " + text);
            Processor processor;
            const auto before = rawValues (processor);
            // The bad PARAM comes before gainFive, so a loader that stopped at the bad value would
            // leave b1_gain at its default and fail the comparison.
            restore (processor, wrapBytes (root + "<PARAM id=\"" + id + "\" value=\"" + text + "\"/>" + gainFive + rootEnd));

            // Expected is the starting snapshot with only b1_gain changed to 5; for the id b1_gain
            // itself the later gainFive decides the value either way.
            auto expected = before;
            for (size_t i = 0; i < expected.size(); ++i)
                if (state_load_check::idOf (processor.getParameters()[(int) i]) == "b1_gain")
                    expected[i] = 5.0f;
            EXPECT_EQ (rawValues (processor), expected);
            // The save must also write the values that run, so an ignored number leaves nothing
            // behind in the saved text.
            EXPECT_EQ (state_load_check::compareSaveWithRunningValues (processor), "");
        }
    }
}

// Each case loads a document whose outcome is known, with that outcome set beforehand as the
// running value, then checks the running value and that a save writes it.
TEST (HostileState, WhatLoadsIsWhatSaves)
{
    struct Case
    {
        const char* name;
        std::string params;
        const char* id;
        float running;
    };
    // The cases fix the rules: the last child with an id wins, an element of another tag that
    // carries the id still counts, 100 dB clamps to the 30 dB top, 3.14159 snaps to the 0.01 gain
    // step as 3.14, and 9.7 on a choice of seven entries clamps to index 6.
    const Case cases[] {
        { "the last of several children", R"(<PARAM id="b1_q" value="0.5"/><PARAM id="b1_q" value="8"/>)", "b1_q", 8.0f },
        { "a foreign child with the id", R"(<PARAM id="b1_q" value="0.5"/><OTHER id="b1_q" value="4"/>)", "b1_q", 4.0f },
        { "above the range", R"(<PARAM id="b1_gain" value="100"/>)", "b1_gain", 30.0f },
        { "between steps", R"(<PARAM id="b1_gain" value="3.14159"/>)", "b1_gain", 3.14f },
        { "a choice beyond its last entry", R"(<PARAM id="b1_type" value="9.7"/>)", "b1_type", 6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Processor processor;
        setPlain (processor, c.id, c.running); // the loaded value then changes nothing
        restore (processor, wrapBytes (root + c.params + rootEnd));
        // The tolerance lets 3.14, which float cannot hold exactly, match whatever value the range
        // snapped to.
        EXPECT_NEAR (getPlain (processor, c.id), c.running, 1.0e-5f);
        EXPECT_EQ (state_load_check::compareSaveWithRunningValues (processor), "");
    }
}

// For each id the host hands NaN for two blocks while an identical clean processor runs beside it;
// the poisoned one must stay finite and audible throughout and end up matching the clean one.
TEST (HostileState, HostValuesThatAreNotFiniteRunAsDefaultsAndLeaveNothingBehind)
{
    const char* ids[] { "b1_freq", "b1_gain", "b1_q", "b1_range", "b1_thresh", "b1_attack", "b1_release", "b1_type", "b1_slope", "b1_place", "output", "analyzer" };
    const auto notANumber = std::numeric_limits<float>::quiet_NaN();

    for (const auto* id : ids)
    {
        SCOPED_TRACE (id);
        Processor poisoned, clean;
        // Both processors get the same bell on band 1 with -6 dB of dynamic range and a -30 dB
        // threshold, so the dynamics act and a state difference between them shows in the audio.
        for (auto* processor : { &poisoned, &clean })
        {
            testing_helpers::useBand (*processor, 0, FilterType::bell, 1000.0f, 6.0f, 2.0f);
            setPlain (*processor, "b1_range", -6.0f);
            setPlain (*processor, "b1_thresh", -30.0f);
            processor->prepareToPlay (48000.0, 256);
        }

        juce::AudioBuffer<float> a (2, 256), b (2, 256);
        juce::MidiBuffer midi;
        float lastDifference = 0.0f;
        for (int block = 0; block < 400; ++block)
        {
            // Block 10 hands NaN; block 12 hands back the clean processor's own normalised value,
            // so from then on both have the same settings and any lasting difference comes from
            // state left behind by the NaN.
            if (block == 10)
                poisoned.apvts.getParameter (id)->setValueNotifyingHost (notANumber);
            if (block == 12)
                poisoned.apvts.getParameter (id)->setValueNotifyingHost (clean.apvts.getParameter (id)->getValue());

            // A sine of amplitude 0.5 per channel with a one-radian offset between channels,
            // continued across blocks through the absolute sample index.
            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    a.setSample (ch, i, 0.5f * std::sin (0.13f * (float) (block * 256 + i) + (float) ch));
            // b is an exact copy of a, so the two processors get identical input every block.
            b.makeCopyOf (a);
            poisoned.processBlock (a, midi);
            clean.processBlock (b, midi);

            float peak = 0.0f;
            lastDifference = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < 256; ++i)
                {
                    // ASSERT stops at the first sample that is not finite, so a filter that blew
                    // up reports its block once instead of thousands of times.
                    ASSERT_TRUE (std::isfinite (a.getSample (ch, i))) << "block " << block;
                    peak = std::max (peak, std::abs (a.getSample (ch, i)));
                    lastDifference = std::max (lastDifference, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
                }
            }
            // A peak above 0.05 on a 0.5 sine means the poisoned processor never went silent.
            ASSERT_GT (peak, 0.05f) << "block " << block;

            if (block == 11)
            {
                // Saving now writes what runs: the default in place of a value that is not a
                // finite number (a choice rounds the value the host gave to an index itself).
                EXPECT_FALSE (savedText (poisoned).containsIgnoreCase ("nan"));
                auto* parameter = poisoned.apvts.getParameter (id);
                // held is what the poisoned processor holds one block after the NaN.
                const auto held = getPlain (poisoned, id);
                Processor reloaded;
                juce::MemoryBlock saved;
                poisoned.getStateInformation (saved);
                restore (reloaded, saved);
                // A processor loading that save must run the held value when it is finite, and
                // otherwise the parameter's default in plain units.
                EXPECT_EQ (getPlain (reloaded, id), std::isfinite (held) ? held : parameter->convertFrom0to1 (parameter->getDefaultValue()));
            }
        }
        // lastDifference keeps only the last block's largest sample difference, so after 400
        // blocks the poisoned processor must agree with the clean one to within 1e-4.
        EXPECT_LT (lastDifference, 1.0e-4f) << "the band did not come back";
    }
}

// A value that is not a finite number runs as the parameter's default, and a save writes
// that default: a processor that loads the save then runs exactly like the one that saved.
TEST (HostileState, AValueThatIsNotFiniteRunsAndSavesAsTheDefault)
{
    // Every kind of parameter: switches, choices, floats, and the analyzer and scale ids that
    // hosts cannot automate.
    const char* ids[] { "b1_used", "b1_on", "b1_type", "b1_freq", "b1_gain", "b1_q", "b1_slope", "b1_range",
                        "b1_thresh", "b1_attack", "b1_release", "b1_place", "output", "analyzer", "scale" };

    for (const auto* id : ids)
    {
        for (const auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (std::string (id) + " = " + std::to_string (value));
            Processor poisoned, reloaded;
            // The band is set up before the bad value arrives, so the save also carries a live low
            // shelf with dynamics.
            testing_helpers::useBand (poisoned, 0, FilterType::lowShelf, 800.0f, 6.0f, 2.0f);
            setPlain (poisoned, "b1_range", -6.0f);
            setPlain (poisoned, "b1_thresh", -30.0f);
            poisoned.apvts.getParameter (id)->setValueNotifyingHost (value);

            juce::MemoryBlock saved;
            poisoned.getStateInformation (saved);
            // reloaded gets nothing but the save, so everything it runs comes from the saved text.
            restore (reloaded, saved);

            juce::AudioBuffer<float> a (2, 512), b (2, 512);
            juce::MidiBuffer midi;
            // Both are prepared only after the save and the load, at the same rate and block size.
            for (auto* processor : { &poisoned, &reloaded })
                processor->prepareToPlay (48000.0, 512);

            for (int block = 0; block < 8; ++block)
            {
                for (int i = 0; i < 512; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        a.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (block * 512 + i) + (float) ch));
                b.makeCopyOf (a);
                poisoned.processBlock (a, midi);
                reloaded.processBlock (b, midi);
                // memcmp demands identical bits on every channel, not closeness: the default that
                // runs must be exactly the value that was saved.
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 512 * sizeof (float)), 0) << "block " << block;
            }
            // The analyser mode and the display scale are compared through the processor's readers
            // as well as the audio.
            EXPECT_EQ (poisoned.readAnalyserMode(), reloaded.readAnalyserMode());
            EXPECT_EQ (poisoned.readDisplayScale(), reloaded.readDisplayScale());
        }
    }
}
