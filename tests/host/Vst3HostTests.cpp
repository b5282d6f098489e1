// The built VST3 bundle as a host sees it: loaded through the framework's own VST3 hosting,
// never through our engine, so these tests see only what the module publishes.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Every instance is created and prepared at this rate and block size. process() feeds audio in
// blocks of at most blockSize samples.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

// Three global parameters plus eight bands of twelve fields: 3 + 8 × 12 = 99. The host's bypass
// follows them at index 99, so a host sees 100 parameters.
constexpr int numEngineParameters = 99;
constexpr int numBandFields = 12;

// Host indices of the parameters. The order is the automation order hosts store in their
// projects, so it is checked by index, not by name.
constexpr int outputIndex = 0;
constexpr int analyzerIndex = 1;
constexpr int scaleIndex = 2;

// Offsets of a band's fields within its block of twelve, in host order. bandIndex adds the
// enumerator values directly, so their order must match the host order.
enum BandField
{
    used,
    on,
    type,
    freq,
    gain,
    q,
    slope,
    range,
    thresh,
    attack,
    release,
    place
};

// Band 1 starts at index 3, after the three globals. Example: bandIndex (3, gain) = 3 + 12 × 2 + 4
// = 31, and bandIndex (8, place) = 98, the last engine parameter.
constexpr int bandIndex (int bandNumber, BandField field) { return 3 + numBandFields * (bandNumber - 1) + field; }

// Name suffixes in BandField order. The names test expects "Band N " followed by each of them.
const std::array<const char*, numBandFields> bandFieldNames { "vorhanden", "aktiv", "Typ", "Frequenz", "Gain", "Q",
                                                              "Steilheit", "Dynamik", "Schwelle", "Attack", "Release", "Kanal" };

// Normalised values as a host sends them.
constexpr float linear (float plain, float min, float max) { return (plain - min) / (max - min); }
// A choice spreads its indices over 0..1 in equal steps. With seven choices, index 4 gives 4 / 6 ≈
// 0.667.
constexpr float choice (int index, int count) { return (float) index / (float) (count - 1); }
// Example: gainDb (12) = (12 + 30) / 60 = 0.7, and outputDb (-6) = (-6 + 24) / 48 = 0.375.
constexpr float gainDb (float db) { return linear (db, -30.0f, 30.0f); }
constexpr float outputDb (float db) { return linear (db, -24.0f, 24.0f); }
constexpr float filterType (int index) { return choice (index, 7); }
constexpr float bandPlace (int index) { return choice (index, 5); }
constexpr float centreOfSkewedRange = 0.5f; // 1 kHz for the frequency, Q 1.0, 10 ms, 150 ms
constexpr float oneKilohertz = centreOfSkewedRange;

// Choice indices as they are passed to filterType and bandPlace. Example: bandPlace (rightPlace) =
// 2 / 4 = 0.5.
constexpr int bellType = 0;
constexpr int highShelfType = 2;
constexpr int highCutType = 4;
constexpr int rightPlace = 2;
constexpr int midPlace = 3;

// The framework host's hash of a class ID (PluginDescription::uniqueId and deprecatedUid).
template <typename Range>
int hashLikeTheHost (const Range& range)
{
    // The unsigned arithmetic wraps modulo 2^32. Each item is widened to 32 bits first, so a char
    // range hashes single bytes (a negative signed char becomes a large value) and the word range
    // hashes whole words.
    juce::uint32 value = 0;
    for (const auto& item : range)
        value = value * 31 + (juce::uint32) item;
    return (int) value;
}

// Class IDs on Linux: four big-endian words, then the manufacturer and plug-in codes.
using ClassId = std::array<char, 16>;

// Bytes 0–3 take first and bytes 4–7 take second, most significant byte first; each cast to char
// keeps only the low byte of the shift. Bytes 8–15 are the fixed eight characters, copied without
// a terminator.
ClassId makeClassId (juce::uint32 first, juce::uint32 second)
{
    ClassId id {};
    for (int i = 0; i < 4; ++i)
    {
        id[(size_t) i] = (char) (first >> (24 - 8 * i));
        id[(size_t) (4 + i)] = (char) (second >> (24 - 8 * i));
    }
    std::memcpy (id.data() + 8, "VrlaTrvl", 8);
    return id;
}

// The two IDs share their first word and their trailing code, and differ only in the second word.
const ClassId componentClassId = makeClassId (0xABCDEF01, 0x9182FAEB);
const ClassId controllerClassId = makeClassId (0xABCDEF01, 0x1234ABCD);

// 48 blocks of 512 give 24576 samples, about 0.51 s at 48 kHz. Both channels carry the same sine,
// with its phase computed in double precision.
juce::AudioBuffer<float> makeSine (double frequency, float amplitude = 0.25f)
{
    constexpr int numSamples = 48 * blockSize; // about half a second
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> makeNoise()
{
    // The fixed seed makes every run process the same noise. Values lie in [-0.5, 0.5), and each
    // channel takes its own stretch of the sequence.
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (numChannels, 16 * blockSize);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}

// Level change in dB over the second half, where fades, smoothing and filter transients are over.
float settledGainDb (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel)
{
    // For the 24576-sample sine, the measured window is samples 12288 onwards. An output ratio of
    // zero reads as -200 dB rather than minus infinity.
    const int start = in.getNumSamples() / 2;
    const int length = in.getNumSamples() - start;
    return juce::Decibels::gainToDecibels (out.getRMSLevel (channel, start, length) / in.getRMSLevel (channel, start, length), -200.0f);
}

float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Walks a's channels and samples only, so b must be at least as large as a. Identical buffers
    // give 0.
    float largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

// The component state bytes inside the framework host's own state wrapper.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    // Gives an empty block when the wrapper does not parse or has no IComponent child. The
    // caller's size check catches that case.
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

juce::uint32 readLittleEndian32 (const juce::MemoryBlock& block, size_t offset)
{
    // There is no bounds check here: offset + 4 must lie within the block.
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

juce::int64 readLittleEndian64 (const juce::MemoryBlock& block, size_t offset)
{
    juce::int64 value;
    // memcpy avoids an unaligned read. swapIfBigEndian turns the little-endian bytes into the
    // machine's own order.
    std::memcpy (&value, static_cast<const char*> (block.getData()) + offset, sizeof (value));
    return (juce::int64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) value);
}

// A host index with the normalised 0..1 value a host would send for it.
struct ParameterSetting
{
    int index;
    float normalised;
};

// Scans the bundle once per suite and gives each test a freshly created, prepared instance, so
// parameter changes never carry over from one test to the next.
class Vst3Host : public testing::Test
{
protected:
    // Only the VST3 format scans the bundle. Every description it yields lands in scanned, and
    // SetUp requires exactly one.
    static void SetUpTestSuite()
    {
        formatManager = std::make_unique<juce::AudioPluginFormatManager>();
        formatManager->addDefaultFormats();
        scanned = std::make_unique<juce::OwnedArray<juce::PluginDescription>>();

        for (auto* format : formatManager->getFormats())
            if (format->getName() == "VST3")
                format->findAllTypesForFile (*scanned, bundle().getFullPathName());
    }

    static void TearDownTestSuite()
    {
        scanned.reset();
        formatManager.reset();
    }

    static juce::File bundle() { return juce::File (WBM_VST3_BUNDLE); }

    // A fatal assertion in SetUp skips the test body, so every body may assume one scanned
    // description and a live instance.
    void SetUp() override
    {
        ASSERT_EQ (scanned->size(), 1) << "scanning " << bundle().getFullPathName();
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    static const juce::PluginDescription& description() { return *scanned->getFirst(); }

    // A creation error is reported as a non-fatal failure, yet whatever was created is still
    // returned, possibly null; callers assert on null. A non-null instance comes back already
    // prepared.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto created = formatManager->createPluginInstance (description(), sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        if (created != nullptr)
            created->prepareToPlay (sampleRate, blockSize);
        return created;
    }

    juce::AudioProcessorParameter& parameter (int index) const
    {
        // An index out of range gives null from the array, and only the debug assertion catches
        // it.
        auto* found = instance->getParameters()[index];
        jassert (found != nullptr);
        return *found;
    }

    void set (const std::vector<ParameterSetting>& settings) const
    {
        // Applies the settings in order through the notifying setter, the path host automation
        // takes. A later entry for the same index wins.
        for (const auto& setting : settings)
            parameter (setting.index).setValueNotifyingHost (setting.normalised);
    }

    void resetToDefaults() const
    {
        // This includes the bypass, whose default the defaults table checks as 0, "Off".
        for (auto* each : instance->getParameters())
            each->setValueNotifyingHost (each->getDefaultValue());
    }

    // Runs the input through the plug-in block by block, as a host's audio callback would.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input) const
    {
        // Sized and filled from the input; each block's result overwrites its stretch.
        juce::AudioBuffer<float> output (input);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter than blockSize. The 24576-sample sine splits into
            // exactly 48 blocks; any remainder goes through as one short block.
            const int length = std::min (blockSize, input.getNumSamples() - start);
            // Avoiding reallocation means that shrinking for a short last block allocates nothing.
            // The contents are not kept, and the copy below overwrites them.
            block.setSize (numChannels, length, false, false, true);
            for (int ch = 0; ch < numChannels; ++ch)
                block.copyFrom (ch, 0, input, ch, start, length);

            // Processes in place. One empty MidiBuffer serves every block.
            instance->processBlock (block, midi);

            for (int ch = 0; ch < numChannels; ++ch)
                output.copyFrom (ch, start, block, ch, 0, length);
        }

        return output;
    }

    // Some tests replace it in their body; the fixture owns whichever instance is current.
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // Shared by all tests of a suite: created in SetUpTestSuite and reset in TearDownTestSuite.
    static inline std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    static inline std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> scanned;
};

// Compares the scanned description and the live instance: name, category, stereo in and out, and
// no MIDI either way.
TEST_F (Vst3Host, DescribesItselfAsAStereoEqEffect)
{
    const auto& found = description();
    EXPECT_TRUE (bundle().isDirectory());
    EXPECT_EQ (bundle().getFileName(), "Divorarorez Odurodavodivuvuva.vst3");
    EXPECT_EQ (found.pluginFormatName, "VST3");
    EXPECT_EQ (found.name, "Divorarorez Odurodavodivuvuva");
    EXPECT_EQ (found.manufacturerName, "Ruvod Iziz");
    EXPECT_EQ (found.version, "1.0.0");
    EXPECT_EQ (found.category, "Fx|EQ");
    EXPECT_FALSE (found.isInstrument);
    EXPECT_EQ (found.numInputChannels, 2);
    EXPECT_EQ (found.numOutputChannels, 2);

    EXPECT_EQ (instance->getName(), "Divorarorez Odurodavodivuvuva");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST_F (Vst3Host, PublishesTheClassIdsOfComponentAndController)
{
    // The host keeps only hashes of the component's ID: one over the raw bytes (so the byte
    // layout counts) and one over the four words.
    const std::array<juce::uint32, 4> componentWords { 0xABCDEF01, 0x9182FAEB, 0x56726C61, 0x5472766C };
    // deprecatedUid hashes the sixteen ID bytes one by one, while uniqueId hashes the four 32-bit
    // words.
    EXPECT_EQ (description().deprecatedUid, hashLikeTheHost (componentClassId));
    EXPECT_EQ (description().uniqueId, hashLikeTheHost (componentWords));

    // The visitor's VST3 callback runs only for a VST3 instance. For any other instance, component
    // stays null and the assertion below stops the test.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    instance->getExtensions (finder);
    ASSERT_NE (finder.component, nullptr);

    Steinberg::TUID controllerId {};
    ASSERT_EQ (finder.component->getControllerClassId (controllerId), Steinberg::kResultOk);
    // Compares all sixteen bytes. On a mismatch it prints the ID the component reported, in hex.
    EXPECT_EQ (std::memcmp (controllerId, controllerClassId.data(), controllerClassId.size()), 0)
        << juce::String::toHexString (controllerId, 16);
}

TEST_F (Vst3Host, ListsTheParametersInHostOrderWithTheFrameworkBypassLast)
{
    const auto& parameters = instance->getParameters();
    // 99 engine parameters plus the framework's bypass.
    ASSERT_EQ (parameters.size(), numEngineParameters + 1);

    std::vector<juce::String> expectedNames { "Ausgang", "Analyzer", "Skala" };
    // Band by band, field by field, as bandIndex counts: index 3 is "Band 1 vorhanden" and index
    // 98 is "Band 8 Kanal".
    for (int band = 1; band <= 8; ++band)
        for (const auto* field : bandFieldNames)
            expectedNames.push_back ("Band " + juce::String (band) + " " + field);
    expectedNames.push_back ("Bypass");

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE ("index " + juce::String (i).toStdString());
        EXPECT_EQ (parameters[i]->getName (100), expectedNames[(size_t) i]);
        EXPECT_EQ (parameters[i]->getLabel(), "");
        // Only the analyzer and the scale are not automatable. The output, every band field and
        // the bypass are.
        EXPECT_EQ (parameters[i]->isAutomatable(), i != analyzerIndex && i != scaleIndex);
    }

    EXPECT_EQ (instance->getBypassParameter(), parameters.getLast());
}

TEST_F (Vst3Host, ShowsDefaultsAndValuesAsText)
{
    struct Case
    {
        int index;
        float defaultNormalised;
        const char* defaultText;
    };

    // Band defaults differ only in frequency: band 1 shows 60 Hz, band 5 2.50 kHz, band 7 12.0
    // kHz, and band 4 sits at the skew centre.
    const Case defaults[] {
        { outputIndex, 0.5f, "0.0 dB" },
        { analyzerIndex, 1.0f, "Beide" },
        { scaleIndex, 1.0f / 3.0f, "±12 dB" },
        { bandIndex (1, used), 0.0f, "Off" },
        { bandIndex (1, on), 1.0f, "On" },
        { bandIndex (1, type), 0.0f, "Glocke" },
        { bandIndex (1, freq), -1.0f, "60 Hz" },
        { bandIndex (1, gain), 0.5f, "0.0 dB" },
        { bandIndex (1, q), -1.0f, "0.71" },
        { bandIndex (1, slope), 0.6f, "24 dB/Okt" },
        { bandIndex (1, range), 0.5f, "0.0 dB" },
        { bandIndex (1, thresh), 0.7f, "-24.0 dB" },
        { bandIndex (1, attack), centreOfSkewedRange, "10 ms" },
        { bandIndex (1, release), -1.0f, "120 ms" },
        { bandIndex (1, place), 0.0f, "Stereo" },
        // A host only holds the normalised 0.5, which maps back to 999.99988 Hz in single
        // precision; shown rounded, that is 1.00 kHz.
        { bandIndex (4, freq), oneKilohertz, "1.00 kHz" },
        { bandIndex (5, freq), -1.0f, "2.50 kHz" },
        { bandIndex (7, freq), -1.0f, "12.0 kHz" },
        { bandIndex (8, place), 0.0f, "Stereo" },
        { numEngineParameters, 0.0f, "Off" },
    };

    for (const auto& c : defaults)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index) + ", " + parameter (c.index).getName (100).toStdString());
        if (c.defaultNormalised >= 0.0f) // -1: a skewed default, checked by its text only
        {
            EXPECT_NEAR (parameter (c.index).getDefaultValue(), c.defaultNormalised, 1.0e-5f);
        }
        // The instance comes straight from SetUp, so every parameter still holds its default.
        EXPECT_NEAR (parameter (c.index).getValue(), parameter (c.index).getDefaultValue(), 1.0e-6f);
        EXPECT_EQ (parameter (c.index).getCurrentValueAsText(), juce::String::fromUTF8 (c.defaultText));
    }

    // Texts for values other than the current one, as a host asks for them while drawing lanes.
    struct TextCase
    {
        int index;
        float normalised;
        const char* text;
    };

    // getText converts a value without setting it, so these cases leave the current values
    // untouched.
    const TextCase texts[] {
        { outputIndex, 1.0f, "+24.0 dB" },
        { outputIndex, 0.0f, "-24.0 dB" },
        { scaleIndex, 0.0f, "±6 dB" },
        { analyzerIndex, 0.0f, "Aus" },
        { bandIndex (2, type), filterType (highCutType), "High Cut" },
        { bandIndex (2, freq), 1.0f, "30.0 kHz" },
        { bandIndex (2, freq), 0.0f, "10 Hz" },
        { bandIndex (2, gain), gainDb (12.0f), "+12.0 dB" },
        { bandIndex (2, q), 1.0f, "30.0" },
        { bandIndex (2, slope), 0.0f, "6 dB/Okt" },
        { bandIndex (2, attack), 0.0f, "0.1 ms" },
        { bandIndex (2, release), 1.0f, "2000 ms" },
        { bandIndex (2, place), bandPlace (4), "Side" },
    };

    for (const auto& c : texts)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index) + " at " + std::to_string (c.normalised));
        EXPECT_EQ (parameter (c.index).getText (c.normalised, 100), juce::String::fromUTF8 (c.text));
    }

    // Text typed into the host's own entry field, read by the plug-in as its editor reads it;
    // text without a value gives the current value back.
    const TextCase typed[] {
        { bandIndex (2, freq), oneKilohertz, "1,0 kHz" },
        { bandIndex (4, gain), gainDb (-3.5f), "-3,5 dB" },
        { bandIndex (4, type), filterType (highCutType), "High Cut" },
        { bandIndex (4, freq), parameter (bandIndex (4, freq)).getValue(), "Hallo" },
        { bandIndex (4, used), 1.0f, "On" },
    };

    // Commas are accepted as decimal marks: "1,0 kHz" gives the 1 kHz centre. The entry for
    // "Hallo" took the current value before the loop, so that text must give it back.
    for (const auto& c : typed)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index) + " from " + c.text);
        EXPECT_NEAR (parameter (c.index).getValueForText (juce::String::fromUTF8 (c.text)), c.normalised, 1.0e-5f);
    }
}

// Every band defaults to not in use, so the noise must come back within 1e-6 of the input.
TEST_F (Vst3Host, PassesAudioUnchangedWithNoBandInUse)
{
    const auto input = makeNoise();
    const auto output = process (input);
    EXPECT_LE (maxAbsDifference (input, output), 1.0e-6f);
}

TEST_F (Vst3Host, FiltersWithTheBandsSetThroughHostParameters)
{
    // Order-4 Butterworth low-pass through the bilinear transform, two octaves above its corner.
    const auto warped = [] (double hz) { return std::tan (juce::MathConstants<double>::pi * hz / sampleRate); };
    // Order-4 Butterworth magnitude after prewarping: 1 / (1 + (tan (πf/fs) / tan (πfc/fs))^8). At
    // 4 kHz over a 1 kHz corner the ratio is about 4.09, which gives roughly -48.9 dB against the
    // analog -48.2 dB.
    const auto highCutAt4kHz = (float) (-10.0 * std::log10 (1.0 + std::pow (warped (4000.0) / warped (1000.0), 8.0)));

    struct Case
    {
        const char* name;
        std::vector<ParameterSetting> settings;
        double sineHz;
        float expectedLeftDb;
        float expectedRightDb;
        float toleranceDb;
    };

    // Only used, type, freq and gain are set. The band's other fields keep their defaults, among
    // them on = On and place = Stereo.
    const std::vector<ParameterSetting> bell12dBAt1kHz { { bandIndex (1, used), 1.0f },
                                                         { bandIndex (1, type), filterType (bellType) },
                                                         { bandIndex (1, freq), oneKilohertz },
                                                         { bandIndex (1, gain), gainDb (12.0f) } };
    const std::vector<ParameterSetting> highCutAt1kHz { { bandIndex (1, used), 1.0f },
                                                        { bandIndex (1, type), filterType (highCutType) },
                                                        { bandIndex (1, freq), oneKilohertz } };
    auto bellOnTheRight = bell12dBAt1kHz;
    bellOnTheRight.push_back ({ bandIndex (1, place), bandPlace (rightPlace) });
    // In use but switched off, the band must leave the signal alone, hence the tighter 0.01 dB
    // tolerance in its case.
    auto bellSwitchedOff = bell12dBAt1kHz;
    bellSwitchedOff.push_back ({ bandIndex (1, on), 0.0f });
    auto bellInBand8 = bell12dBAt1kHz;
    // Shifting each index by 7 × 12 = 84 moves the same settings from band 1 to band 8.
    for (auto& setting : bellInBand8)
        setting.index += 7 * numBandFields;

    // Each case expects a settled RMS gain in dB per channel. The right-only bell expects 0 dB on
    // the left and +12 dB on the right.
    const Case cases[] {
        { "bell +12 dB at its frequency", bell12dBAt1kHz, 1000.0, 12.0f, 12.0f, 0.1f },
        { "bell +12 dB in band 8", bellInBand8, 1000.0, 12.0f, 12.0f, 0.1f },
        { "bell placed on the right channel", bellOnTheRight, 1000.0, 0.0f, 12.0f, 0.1f },
        { "bell in use but switched off", bellSwitchedOff, 1000.0, 0.0f, 0.0f, 0.01f },
        { "high cut passband", highCutAt1kHz, 100.0, 0.0f, 0.0f, 0.05f },
        { "high cut two octaves up", highCutAt1kHz, 4000.0, highCutAt4kHz, highCutAt4kHz, 0.5f },
        { "output -6 dB", { { outputIndex, outputDb (-6.0f) } }, 1000.0, -6.0f, -6.0f, 0.02f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh instance per case keeps one case's settings out of the next. It replaces, and
        // destroys, the previous instance.
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        set (c.settings);

        const auto input = makeSine (c.sineHz);
        const auto output = process (input);
        EXPECT_NEAR (settledGainDb (input, output, 0), c.expectedLeftDb, c.toleranceDb);
        EXPECT_NEAR (settledGainDb (input, output, 1), c.expectedRightDb, c.toleranceDb);
    }
}

TEST_F (Vst3Host, HostBypassPassesAudioUnchanged)
{
    // The type stays at its default, index 0, the bell the defaults table shows as "Glocke".
    set ({ { bandIndex (1, used), 1.0f }, { bandIndex (1, freq), oneKilohertz }, { bandIndex (1, gain), gainDb (12.0f) } });
    // 1 engages the host's bypass while the +12 dB band stays set.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);

    const auto input = makeSine (1000.0);
    EXPECT_LE (maxAbsDifference (input, process (input)), 1.0e-6f);

    // The same band is audible once the bypass is released, so the check above is not vacuous.
    instance->getBypassParameter()->setValueNotifyingHost (0.0f);
    EXPECT_NEAR (settledGainDb (input, process (input), 0), 12.0f, 0.1f);
}

class Vst3HostState : public Vst3Host
{
protected:
    // Values away from every default, including a parameter hosts cannot automate and the bypass.
    const std::vector<ParameterSetting> changes {
        { outputIndex, outputDb (-6.0f) },
        { analyzerIndex, 0.0f },
        { bandIndex (3, used), 1.0f },
        { bandIndex (3, type), filterType (highShelfType) },
        { bandIndex (3, freq), 0.3f },
        { bandIndex (3, gain), gainDb (7.5f) },
        { bandIndex (3, place), bandPlace (midPlace) },
        { bandIndex (8, release), 0.9f },
        { numEngineParameters, 1.0f },
    };
};

TEST_F (Vst3HostState, RoundTripsThroughTheHostInterface)
{
    // The texts are recorded after setting, so the comparison below also covers how each restored
    // value is displayed.
    set (changes);
    std::vector<juce::String> textsBeforeSaving;
    for (const auto& change : changes)
        textsBeforeSaving.push_back (parameter (change.index).getCurrentValueAsText());

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    auto freshInstance = createInstance();
    ASSERT_NE (freshInstance, nullptr);
    // Only the old instance is reset. The fresh one already starts at defaults, so both targets
    // load the saved state from defaults.
    resetToDefaults();

    const std::pair<const char*, juce::AudioPluginInstance*> targets[] { { "same instance after a reset", instance.get() },
                                                                         { "fresh instance", freshInstance.get() } };

    for (const auto& [name, target] : targets)
    {
        SCOPED_TRACE (name);
        // Loading must set every changed value, whichever instance receives the state.
        target->setStateInformation (saved.getData(), (int) saved.getSize());

        for (size_t i = 0; i < changes.size(); ++i)
        {
            auto* restored = target->getParameters()[changes[i].index];
            SCOPED_TRACE (restored->getName (100).toStdString());
            // Compared in normalised form against what was set. The recorded text then checks the
            // displayed value too.
            EXPECT_NEAR (restored->getValue(), changes[i].normalised, 1.0e-5f);
            EXPECT_EQ (restored->getCurrentValueAsText(), textsBeforeSaving[i]);
        }

        // Unchanged parameters come back at their defaults.
        auto* untouched = target->getParameters()[bandIndex (5, freq)];
        EXPECT_EQ (untouched->getCurrentValueAsText(), "2.50 kHz");
    }
}

TEST_F (Vst3HostState, ComponentStateIsTheEngineStateFollowedByTheFrameworkTrailer)
{
    set (changes);
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    const auto state = componentStateOf (hostState);
    // More than 8 bytes means the magic and the length field can both be read.
    ASSERT_GT (state.getSize(), 8u);

    // The engine's part: magic, little-endian text length, single-line XML, a zero byte.
    EXPECT_EQ (std::memcmp (state.getData(), "VC2!", 4), 0);
    const auto textLength = (size_t) readLittleEndian32 (state, 4);
    // The engine part is 4 magic bytes, 4 length bytes, the text and a zero byte. Example: a
    // 2000-byte text gives 2009 bytes.
    const auto engineSize = 8 + textLength + 1;
    ASSERT_LT (engineSize, state.getSize());
    EXPECT_EQ (state[engineSize - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (state.getData()) + 8), textLength);
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "WELLENBILDMEISTER");
    // Exactly one child per engine parameter; the bypass is not among them.
    EXPECT_EQ (xml->getNumChildElements(), numEngineParameters);
    auto* output = xml->getChildByAttribute ("id", "output");
    ASSERT_NE (output, nullptr);
    // The output is saved as plain -6 dB, not as the normalised 0.375 the host sent.
    EXPECT_NEAR (output->getDoubleAttribute ("value"), -6.0, 1.0e-6);
    auto* band3Type = xml->getChildByAttribute ("id", "b3_type");
    ASSERT_NE (band3Type, nullptr);
    // The filter type is saved as its choice index, 2, not as a normalised value.
    EXPECT_EQ (band3Type->getIntAttribute ("value", -1), highShelfType);

    // The framework's trailer: a zero 64-bit word, the private value tree, its size, the marker.
    const juce::String marker ("JUCEPrivateData");
    const auto markerSize = (size_t) marker.length();
    // After the engine part there must be room for the zero word, the 8-byte size and the marker.
    ASSERT_GT (state.getSize(), engineSize + 16 + markerSize);
    EXPECT_EQ (readLittleEndian64 (state, engineSize), 0);
    EXPECT_EQ (juce::String (static_cast<const char*> (state.getData()) + state.getSize() - markerSize, markerSize), marker);

    // The private tree's size sits in the 8 bytes just before the marker.
    const auto privateSize = (size_t) readLittleEndian64 (state, state.getSize() - markerSize - 8);
    // The sizes must add up exactly: engine part, zero word, private tree, its size and the
    // marker, with nothing else.
    EXPECT_EQ (engineSize + 8 + privateSize + 8 + markerSize, state.getSize());
    const auto privateData = juce::ValueTree::readFromData (static_cast<const char*> (state.getData()) + engineSize + 8, privateSize);
    EXPECT_EQ (privateData.getType().toString(), marker);
    // The bypass travels in the framework's private tree, and the changes set it on.
    EXPECT_TRUE ((bool) privateData.getProperty ("Bypass"));
}

// What a validating host does: random values on every parameter it may automate, save,
// other random values, restore. A host learns what the plug-in holds when it restores a
// state, so it reads each value after a first restore of the saved state, then again after
// other values and a second restore: the two readings agree, and the plug-in returns the
// state the host gave it.
TEST_F (Vst3HostState, AHostReadsBackWhatItSavedForManySeeds)
{
    std::vector<juce::AudioProcessorParameter*> automatable;
    for (auto* each : instance->getParameters())
        if (each->isAutomatable() && each != instance->getBypassParameter())
            automatable.push_back (each);
    // 99 engine parameters minus the analyzer and the scale leave 97; the bypass is left out by
    // the filter above.
    ASSERT_EQ (automatable.size(), (size_t) numEngineParameters - 2);

    const auto readAll = [&automatable] {
        std::vector<float> values;
        for (auto* each : automatable)
            values.push_back (each->getValue());
        return values;
    };

    for (int seed = 1; seed <= 30; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random random (seed);
        // Random values fall anywhere in 0..1, so a stepped or choice parameter may hold a value
        // other than the one sent. The readings below are taken after a restore for that reason.
        for (auto* each : automatable)
            each->setValueNotifyingHost (random.nextFloat());

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        // The first restore sets what the host learns; before holds those values.
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto before = readAll();

        for (auto* each : automatable)
            each->setValueNotifyingHost (random.nextFloat());
        // The second restore must undo the values set just before it and reach the same readings.
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto after = readAll();

        for (size_t i = 0; i < automatable.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 1.0e-6f) << automatable[i]->getName (100);

        juce::MemoryBlock returned;
        instance->getStateInformation (returned);
        // Saving after the second restore must give back, byte for byte, the state the host saved.
        EXPECT_EQ (returned, saved);
        // HasFailure covers the whole test, so the first failing seed ends the loop instead of
        // repeating its failures for every later seed.
        if (testing::Test::HasFailure())
            break;
    }
}
} // namespace
