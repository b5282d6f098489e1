/*
 * Round-trips the processor's saved state and checks both the bytes it writes and how it reads
 * them back. The helpers pull the XML text out of a saved block, rebuild a block around edited
 * XML, or patch its length field, so each test can hand the processor a tailored block. Tests
 * compare plain values, normalised values or the saved bytes themselves. They cover exact round
 * trips, inputs that must be refused with no change at all, root tags and framings that are
 * accepted, partial documents, and foreign content that must survive a reload.
 */
#include "TestHelpers.h"
#include "WellenbildmeisterProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace
{
using Processor = WellenbildmeisterProcessor;

juce::String idOf (juce::AudioProcessorParameter* parameter)
{
    // Returns the paramID, the same key the saved PARAM elements carry as their id attribute.
    return dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
}

std::vector<float> rawValues (Processor& processor)
{
    // Plain values in getParameters order, so two readings compare element by element and index i
    // is always the same parameter.
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (processor.apvts.getRawParameterValue (idOf (parameter))->load());
    return values;
}

// Moves every parameter well away from its default, as a host would; offset varies the values.
void setAwayFromDefaults (Processor& processor, float offset = 0.0f)
{
    // Each parameter gets a slightly different value, so a restore that mixed parameters up would
    // show. The last of 99 (index 98) adds 0.294: with offset 0 a low default moves to at most
    // 0.894 and a high one to at most 0.394, both inside 0 to 1 and on the other side of 0.5 from
    // the default.
    int index = 0;
    for (auto* parameter : processor.getParameters())
    {
        const auto base = parameter->getDefaultValue() < 0.5f ? 0.6f : 0.1f;
        const auto value = base + offset + 0.003f * (float) index++;
        // A switch rounds whatever normalised value it is given, so give it a clean one.
        const auto isBool = parameter->isBoolean();
        parameter->setValueNotifyingHost (isBool ? 1.0f - parameter->getDefaultValue() : value);
        // Confirms the move took, so later comparisons never rest on a value that merely stayed at
        // its default.
        EXPECT_NE (parameter->getValue(), parameter->getDefaultValue()) << idOf (parameter);
    }
}

void expectNormalisedValuesMatch (Processor& actual, Processor& expected)
{
    // Parameters are paired by index, which relies on both processors listing them in the same
    // order.
    const auto& a = actual.getParameters();
    const auto& e = expected.getParameters();
    for (int i = 0; i < a.size(); ++i)
        EXPECT_NEAR (a[i]->getValue(), e[i]->getValue(), 1.0e-5f) << idOf (a[i]);
}

juce::MemoryBlock save (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (Processor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::String textOf (const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the final zero byte: a 60-byte block gives the 51 bytes of
    // text from offset 8 on.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    // Yields null when the text is not XML, which the tests check before using the result.
    return juce::parseXML (textOf (block));
}

void writeLength (juce::MemoryBlock& block, uint32_t length)
{
    // Writes the length little-endian into bytes 4 to 7: 0x12345678 becomes 78 56 34 12.
    for (size_t i = 0; i < 4; ++i)
        block[4 + i] = (char) ((length >> (8 * i)) & 0xff);
}

// The wrapper around XML text: magic, little-endian length, text, zero byte.
juce::MemoryBlock wrap (const juce::String& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    block.append ("\0\0\0\0", 4);
    // A byte count, not a character count, since a non-ASCII character takes several UTF-8 bytes.
    const auto bytes = text.getNumBytesAsUTF8();
    block.append (text.toRawUTF8(), bytes);
    // The zero byte is not counted in the length, so an empty string gives a 9-byte block with
    // length 0.
    block.append ("", 1);
    writeLength (block, (uint32_t) bytes);
    return block;
}

juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    // Single-line text, matching what the processor writes itself, as the bytes test checks.
    return wrap (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

// The saved block with its length field replaced.
juce::MemoryBlock withLength (const juce::MemoryBlock& block, uint32_t length)
{
    // Works on a copy so the saved block stays usable for other cases; only the declared length
    // then disagrees with the data.
    auto changed = block;
    writeLength (changed, length);
    return changed;
}

// The saved document under another root tag.
juce::MemoryBlock withRoot (const juce::MemoryBlock& block, const char* tag)
{
    // Parses, renames the root and rewraps with a correct length, so only the tag differs from a
    // real save.
    auto xml = xmlOf (block);
    xml->setTagName (tag);
    return wrap (*xml);
}

TEST (StateSaving, RoundTripRestoresEveryParameter)
{
    // Two separate processors, so the values can only arrive through the saved block.
    Processor source, destination;
    setAwayFromDefaults (source);
    restore (destination, save (source));
    expectNormalisedValuesMatch (destination, source);

    // And what was restored is saved again unchanged.
    EXPECT_EQ (textOf (save (destination)), textOf (save (source)));
}

TEST (StateSaving, BytesAreTheWrappedSingleLineDocument)
{
    Processor processor;
    // Values go in through convertTo0to1, so the document should hold the plain values 2500 and 1,
    // as checked at the end.
    processor.apvts.getParameter ("b3_freq")->setValueNotifyingHost (processor.apvts.getParameter ("b3_freq")->convertTo0to1 (2500.0f));
    processor.apvts.getParameter ("analyzer")->setValueNotifyingHost (processor.apvts.getParameter ("analyzer")->convertTo0to1 (1.0f));
    processor.apvts.getParameter ("b2_used")->setValueNotifyingHost (1.0f);

    // Whatever the block held before is replaced.
    juce::MemoryBlock block (100000, false);
    // The 100000 bytes of 0xab must not survive: matching a fresh save shows getStateInformation
    // replaces the block's contents rather than appending.
    block.fillWith (0xab);
    processor.getStateInformation (block);
    EXPECT_EQ (block, save (processor));

    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const auto size = block.getSize();
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // Reassembles the little-endian length; it must equal the size less the 8 header bytes and the
    // 1 trailing zero.
    const auto length = (uint32_t) bytes[4] | (uint32_t) bytes[5] << 8 | (uint32_t) bytes[6] << 16 | (uint32_t) bytes[7] << 24;
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = textOf (block);
    // No line breaks at all, so the declaration and the root are separated by a space, as the next
    // check expects.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <WELLENBILDMEISTER><PARAM )")) << text;
    EXPECT_TRUE (text.endsWith ("</WELLENBILDMEISTER>")) << text;

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "WELLENBILDMEISTER");
    EXPECT_EQ (xml->getNumAttributes(), 0);

    // A set catches duplicate ids: a repeated id would leave fewer than 99 entries.
    std::set<juce::String> ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");
        ids.insert (child->getStringAttribute ("id"));
    }
    EXPECT_EQ (ids.size(), 99u);
    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (ids.count (idOf (parameter)), 1u) << idOf (parameter);

    const auto valueOf = [&xml] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    EXPECT_NEAR (valueOf ("b3_freq"), 2500.0, 0.01);
    EXPECT_EQ (valueOf ("analyzer"), 1.0);
    EXPECT_EQ (valueOf ("b2_used"), 1.0);
    // b1_used was never set, so it shows an untouched switch saved as 0; b1_thresh shows a default
    // saved as its plain value, -24.
    EXPECT_EQ (valueOf ("b1_used"), 0.0);
    EXPECT_NEAR (valueOf ("b1_thresh"), -24.0, 1.0e-4);
}

TEST (StateSaving, FreshStateRestoresTheDefaults)
{
    Processor fresh, processor;
    setAwayFromDefaults (processor);
    // The untouched processor's state carries every default, so restoring it must undo
    // setAwayFromDefaults in full.
    restore (processor, save (fresh));

    for (auto* parameter : processor.getParameters())
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << idOf (parameter);
}

TEST (StateSaving, RejectedInputsChangeNothing)
{
    Processor fresh;
    // A valid state that differs from the one the processor below holds; it is the base for the
    // damaged cases and, at the end, shows valid input is taken.
    const auto good = save (fresh);
    const auto goodText = textOf (good);

    const auto withFirstByte = [&good] (char byte) {
        auto block = good;
        block[0] = byte;
        return block;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        std::optional<int> size; // none: the whole block
    };
    // A size override models a host passing fewer bytes than the block holds, or a negative count.
    // The lengths 0xffffffff and 0x80000000 read as -1 and INT_MIN when the field is taken as
    // signed. A root tag with a suffix is refused even though the same tag without it is accepted
    // in the next test.
    const std::vector<Case> cases {
        { "no bytes", good, 0 },
        { "negative size", good, -1000 },
        { "magic only", good, 4 },
        { "exactly 8 bytes", good, 8 },
        { "header and the zero byte", wrap (juce::String()), {} },
        { "wrong magic", withFirstByte ('X'), {} },
        { "plain XML without the wrapper", juce::MemoryBlock (goodText.toRawUTF8(), goodText.getNumBytesAsUTF8()), {} },
        { "length 0", withLength (good, 0), {} },
        { "length -1", withLength (good, 0xffffffffu), {} },
        { "length INT_MIN", withLength (good, 0x80000000u), {} },
        { "not XML", wrap ("this is not XML at all"), {} },
        { "broken XML", wrap ("<WELLENBILDMEISTER><PARAM id=\"b1_used\" value=\"0\"></WELLENBILDMEISTER>"), {} },
        { "other root tag", withRoot (good, "OTHERPLUGIN"), {} },
        { "root tag with a suffix", withRoot (good, "WELLENBILDMEISTER2"), {} },
        { "earlier tag with a suffix", withRoot (good, "TERRAVOLINEX"), {} },
    };

    Processor processor;
    setAwayFromDefaults (processor);
    const auto before = rawValues (processor);
    // Saved bytes are compared as well as values, so a refused load that still touched the state
    // tree would show.
    const auto savedBefore = save (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cases without an override pass the block's own size.
        processor.setStateInformation (c.data.getData(), c.size.value_or ((int) c.data.getSize()));
        EXPECT_EQ (rawValues (processor), before);
        EXPECT_EQ (save (processor), savedBefore);
    }

    // The same processor does take the good state, so the cases above were really refused.
    restore (processor, good);
    // Without this, a processor that refused every state would pass the loop above.
    EXPECT_NE (rawValues (processor), before);
}

TEST (StateSaving, AcceptedRootTagsAndFramings)
{
    Processor source;
    setAwayFromDefaults (source);
    const auto good = save (source);

    auto withoutZeroByte = good;
    // The last byte is the trailing zero, so dropping it leaves just the header and the text.
    withoutZeroByte.setSize (good.getSize() - 1);
    auto withTrailingBytes = good;
    // The 14 extra bytes lie past the text that the length field covers.
    withTrailingBytes.append ("<junk/>garbage", 14);

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    // Root tags match without regard to case, the earlier root is taken too, and a length larger
    // than the data, up to INT_MAX, is accepted.
    const Case cases[] {
        { "as saved", good },
        { "lower-case root", withRoot (good, "wellenbildmeister") },
        { "mixed-case root", withRoot (good, "WellenBildMeister") },
        { "earlier product's root", withRoot (good, "TERRAVOLINE") },
        { "earlier product's root in lower case", withRoot (good, "terravoline") },
        { "length larger than the data", withLength (good, (uint32_t) good.getSize() * 2) },
        { "length INT_MAX", withLength (good, 0x7fffffffu) },
        { "no terminating zero", withoutZeroByte },
        { "bytes after the text", withTrailingBytes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh destination per case, so one accepted case cannot carry values into the next.
        Processor destination;
        restore (destination, c.data);
        expectNormalisedValuesMatch (destination, source);

        // Whatever root was read, the state tree takes the current tag and is saved under it.
        EXPECT_EQ (destination.apvts.state.getType().toString(), "WELLENBILDMEISTER");
        const auto resaved = xmlOf (save (destination));
        ASSERT_NE (resaved, nullptr);
        EXPECT_EQ (resaved->getTagName(), "WELLENBILDMEISTER");
    }
}

TEST (StateSaving, StateWithoutParametersIsAcceptedAndChangesNothing)
{
    Processor processor;
    setAwayFromDefaults (processor);
    const auto before = rawValues (processor);

    // The marker attribute shows the tree was replaced; with no PARAM children, no value may
    // change.
    restore (processor, wrap (R"(<WELLENBILDMEISTER marker="seen"/>)"));

    EXPECT_EQ (processor.apvts.state.getProperty ("marker").toString(), "seen") << "the state was not taken";
    EXPECT_EQ (rawValues (processor), before);
}

TEST (StateSaving, ParameterWithoutValueGetsItsDefaultAndUnmentionedOnesKeepTheirs)
{
    Processor processor;
    setAwayFromDefaults (processor);
    const auto before = rawValues (processor);

    // Three parameters named without a value and one with a value; the other 95 are not mentioned.
    restore (processor, wrap (R"(<WELLENBILDMEISTER><PARAM id="b2_gain"/><PARAM id="analyzer"/><PARAM id="b8_used"/>)"
                              R"(<PARAM id="b5_freq" value="2500"/></WELLENBILDMEISTER>)"));

    const auto& parameters = processor.getParameters();
    const auto after = rawValues (processor);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto id = idOf (parameters[i]);
        SCOPED_TRACE (id.toStdString());
        // Those named without a value are checked against their defaults, b5_freq against its
        // plain value, and the rest for exact equality with their earlier raw values.
        if (id == "b2_gain" || id == "analyzer" || id == "b8_used")
            EXPECT_NEAR (parameters[i]->getValue(), parameters[i]->getDefaultValue(), 1.0e-6f);
        else if (id == "b5_freq")
            EXPECT_NEAR (after[(size_t) i], 2500.0f, 0.01f);
        else
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]);
    }
}

TEST (StateSaving, PartialStateLeavesMissingParametersAtTheirCurrentValues)
{
    Processor source, destination;
    // Offsets 0.05 and 0 give source and destination different values for every parameter but the
    // switches, so a kept value can be told from a loaded one.
    setAwayFromDefaults (source, 0.05f);
    setAwayFromDefaults (destination);
    const auto kept = rawValues (destination);

    // Drop "output" and everything of bands 5 to 8 from the saved document.
    const auto isDropped = [] (const juce::String& id) {
        // The underscore check means only ids whose second character is a single band digit from 5
        // to 8 match.
        return id == "output" || (id[0] == 'b' && id[1] >= '5' && id[1] <= '8' && id[2] == '_');
    };
    auto xml = xmlOf (save (source));
    // The next sibling is taken before removal, because removeChildElement with true deletes the
    // child it is given.
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (isDropped (child->getStringAttribute ("id")))
            xml->removeChildElement (child, true);
        child = next;
    }
    // 50 children remain: 99 less output less 48 band parameters, 12 for each of bands 5 to 8.
    ASSERT_EQ (xml->getNumChildElements(), 99 - 1 - 48);

    restore (destination, wrap (*xml));

    const auto& parameters = destination.getParameters();
    const auto after = rawValues (destination);
    int droppedCount = 0;
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto id = idOf (parameters[i]);
        SCOPED_TRACE (id.toStdString());
        if (isDropped (id))
        {
            ++droppedCount;
            // A dropped parameter keeps the destination's own raw value exactly; it does not
            // revert to its default.
            EXPECT_EQ (after[(size_t) i], kept[(size_t) i]);
        }
        else
        {
            EXPECT_NEAR (parameters[i]->getValue(), source.getParameters()[i]->getValue(), 1.0e-5f);
        }
    }
    // 49 is output plus the 48 band parameters, tying the drop list to the processor's actual ids.
    EXPECT_EQ (droppedCount, 49);
}

TEST (StateSaving, ForeignAttributesAndChildrenSurviveARestore)
{
    // Runs under both the current and the earlier root tag, so foreign content must survive the
    // renaming too.
    for (const auto* tag : { "WELLENBILDMEISTER", "TERRAVOLINE" })
    {
        SCOPED_TRACE (tag);
        Processor source, destination;
        setAwayFromDefaults (source);

        auto xml = xmlOf (save (source));
        xml->setTagName (tag);
        xml->setAttribute ("extra", "kept");
        // EDITOR and a PARAM with an unknown id have no matching parameter; both must reach the
        // next save with their values.
        xml->createNewChildElement ("EDITOR")->setAttribute ("width", 800);
        auto* retired = xml->createNewChildElement ("PARAM");
        retired->setAttribute ("id", "retired");
        retired->setAttribute ("value", 5);

        restore (destination, wrap (*xml));
        // The unknown PARAM must leave the known ones as saved.
        expectNormalisedValuesMatch (destination, source);

        const auto resaved = xmlOf (save (destination));
        ASSERT_NE (resaved, nullptr);
        EXPECT_EQ (resaved->getTagName(), "WELLENBILDMEISTER");
        EXPECT_EQ (resaved->getStringAttribute ("extra"), "kept");
        const auto* editor = resaved->getChildByName ("EDITOR");
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getIntAttribute ("width"), 800);
        const auto* retiredAgain = resaved->getChildByAttribute ("id", "retired");
        ASSERT_NE (retiredAgain, nullptr);
        EXPECT_EQ (retiredAgain->getIntAttribute ("value"), 5);
    }
}
} // namespace

namespace
{
void setRandomValues (Processor& processor, juce::Random& random)
{
    // nextFloat gives values in 0 to 1, so switches also receive values between their two states,
    // which the switch check below depends on.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

struct HostReading
{
    // normalised is what a host sees through getValue; plain is the raw value the processor runs
    // with.
    std::vector<float> normalised, plain;
};

HostReading readAsHost (Processor& processor)
{
    HostReading reading;
    for (auto* parameter : processor.getParameters())
    {
        reading.normalised.push_back (parameter->getValue());
        reading.plain.push_back (processor.apvts.getRawParameterValue (idOf (parameter))->load());
    }
    return reading;
}
} // namespace

// What a validating host does: random values, save, other random values, restore, and
// every parameter must read back as it was when saved, both its normalised value and the
// plain value it runs with.
TEST (StateSaving, AHostReadsBackWhatItSavedForManySeeds)
{
    // One processor for all seeds, so each seed starts from the values the previous one left.
    Processor processor;
    const auto& parameters = processor.getParameters();

    for (int seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random random (seed);
        setRandomValues (processor, random);
        const auto before = readAsHost (processor);

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto isSwitch = parameters[i]->isBoolean();
            // A switch's reported normalised value must be the same number as the plain value it
            // acts on: a random 0.37 must not be reported while the switch acts on 0 or 1.
            EXPECT_TRUE (! isSwitch || before.normalised[(size_t) i] == before.plain[(size_t) i])
                << "a switch reports " << before.normalised[(size_t) i] << " but acts on " << before.plain[(size_t) i] << ": " << idOf (parameters[i]);
        }

        const auto saved = save (processor);
        // The same Random continues, so the values overwritten here differ from the saved ones.
        setRandomValues (processor, random);
        restore (processor, saved);
        const auto after = readAsHost (processor);

        for (int i = 0; i < parameters.size(); ++i)
        {
            SCOPED_TRACE (idOf (parameters[i]).toStdString());
            // Plain values must come back bit for bit. Converting the restored normalised value
            // must also give the saved plain value exactly, so what a host shows and what runs
            // agree.
            EXPECT_EQ (after.plain[(size_t) i], before.plain[(size_t) i]);
            EXPECT_NEAR (after.normalised[(size_t) i], before.normalised[(size_t) i], 1.0e-6f);
            const auto* ranged = processor.apvts.getParameter (idOf (parameters[i]));
            EXPECT_EQ (ranged->convertFrom0to1 (after.normalised[(size_t) i]), before.plain[(size_t) i]);
        }

        // A state the processor wrote comes out of a load and a save as the same bytes.
        EXPECT_EQ (save (processor), saved);
        // Stops at the first failing seed, so one fault is not reported up to 200 times.
        if (testing::Test::HasFailure())
            break;
    }
}

TEST (StateSaving, SaveAndReloadDoNotMoveValues)
{
    struct Case
    {
        const char* id;
        float plain;
    };
    // Values off round steps, among them a many-digit frequency and a fine Q, so any rounding in
    // writing or reading the text would shift them.
    const Case cases[] { { "b1_freq", 50.0f }, { "b2_freq", 12345.678f }, { "b1_release", 128.0f }, { "b1_attack", 2.0f }, { "b1_q", 0.97169775f }, { "b3_q", 29.9f }, { "b1_gain", -0.07f }, { "output", 3.3f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Processor processor;
        testing_helpers::setPlain (processor, c.id, c.plain);
        const auto running = testing_helpers::getPlain (processor, c.id);
        // The running value may differ slightly from the request, hence the 1e-4 relative
        // tolerance; after this, the running value must survive unchanged.
        EXPECT_NEAR (running, c.plain, 1.0e-4f * std::abs (c.plain));

        auto saved = save (processor);
        // Three cycles, each in a fresh processor loaded from the previous cycle's save, so drift
        // would build up and break the exact match.
        for (int cycle = 0; cycle < 3; ++cycle)
        {
            Processor reloaded;
            restore (reloaded, saved);
            EXPECT_EQ (testing_helpers::getPlain (reloaded, c.id), running) << "cycle " << cycle;
            saved = save (reloaded);
        }
    }
}
