/*
 * Tests the cabinet impulse-response path from end to end, away from the real engine. It covers
 * cabinet::resampleImpulse, which resamples linearly and keeps the length between 1 and 2048. It
 * covers cabinet::readImpulseFile, which turns a WAV, AIFF or FLAC file into one response at a
 * target rate, and the processor's load flow through completeFileChoice and its warnings. It also
 * covers saving and restoring the cabinetIR, cabinetName and cabinetRate attributes. Helpers write
 * real audio files into the fixture folder, and ImpulseRecorder records each response the
 * processor hands its engine. Assertions compare that record with values worked out by hand.
 */
#include "plugin/CabinetImpulse.h"
#include "plugin/FileFlows.h"
#include "plugin/Processor.h"
#include "support/FileFlowFixture.h"
#include "support/FakeEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Boxwood's cabinet impulse response outside the engine: files, resampling, the editor's load
// flow, and the three state attributes.
namespace
{
using Channels = std::vector<std::vector<float>>;

// Deletes the file first because a JUCE file output stream on an existing file is positioned at
// its end, so stale bytes would stay in front. The sample count comes from channels[0], so callers
// pass at least one channel and give every channel the same length. A failing ASSERT here returns
// only from this helper, and the writer flushes when the unique_ptr is destroyed at the end of the
// scope.
void writeAudioFile (const juce::File& file, juce::AudioFormat& format, double rate, const Channels& channels, int bits)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), rate,
                                                                             (unsigned int) channels.size(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size()));
}

// Builds a linear ramp, value offset + step * i; for example, ramp (4, 0.5f, 1.0f) gives { 1, 1.5,
// 2, 2.5 }. Linear interpolation of a ramp is exact, so a resampled ramp can be checked against a
// closed form.
std::vector<float> ramp (int n, float step, float offset = 0.0f)
{
    std::vector<float> values ((std::size_t) n);
    for (int i = 0; i < n; ++i)
        values[(std::size_t) i] = offset + step * (float) i;
    return values;
}

// The response the engine was last handed.
struct ImpulseRecorder : RecordingEngine
{
    // Every response in the order it arrived; back() is the newest, and size() counts how many
    // times the processor handed one over.
    std::vector<std::vector<float>> impulses;
    void setImpulseResponse (const std::vector<float>& samples) override { impulses.push_back (samples); }
};

juce::MemoryBlock stateOf (Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Parses the processor's binary state back into XML, so tests can read or edit the cabinet
// attributes and then re-pack them with wrap.
std::unique_ptr<juce::XmlElement> xmlOf (Processor& processor)
{
    const auto blob = stateOf (processor);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// Writes each float as four bytes, then base64-encodes the block in JUCE's "size.payload" form,
// the same form the refused strings below imitate. For example, 2049 floats make 8196 bytes.
juce::String encode (const std::vector<float>& samples)
{
    juce::MemoryOutputStream bytes;
    for (const float value : samples)
        bytes.writeFloat (value);
    return bytes.getMemoryBlock().toBase64Encoding();
}

// Adds an ImpulseRecorder engine scope to the file-flow fixture's folder and warnings. The tests
// read the recorder through FakeEngineScope<ImpulseRecorder>::last() right after constructing each
// Processor.
class Cabinet : public FileFlowFixture
{
protected:
    FakeEngineScope<ImpulseRecorder> fakes;
    juce::WavAudioFormat wav;

    // The default depth of 32 bits is the one used where tests expect exact sample values.
    juce::File wavFile (const char* name, double rate, const Channels& channels, int bits = 32)
    {
        const auto file = folder.getChildFile (name);
        writeAudioFile (file, wav, rate, channels, bits);
        return file;
    }
};
} // namespace

// Position i in the output reads source position i * fromRate / toRate. When rates double,
// position 7 is 3.5, whose next sample is past the end and is held at 4. When rates halve, 4 *
// 48000 / 96000 = 2 samples are read at positions 0 and 2. One sample taken from 48 kHz to 8 kHz
// truncates to 0 samples and is raised to the minimum of 1.
TEST (CabinetResample, LinearBetweenNeighboursAndBoundedLength)
{
    const std::vector<float> source { 0.0f, 1.0f, 2.0f, 4.0f };
    // Doubling the rate: halfway points, the last one held.
    EXPECT_EQ (cabinet::resampleImpulse (source, 48000.0, 96000.0),
               (std::vector<float> { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 4.0f }));
    // Halving the rate: every other sample.
    EXPECT_EQ (cabinet::resampleImpulse (source, 96000.0, 48000.0), (std::vector<float> { 0.0f, 2.0f }));
    // At least one sample, at most 2048.
    EXPECT_EQ (cabinet::resampleImpulse ({ 0.25f }, 48000.0, 8000.0), (std::vector<float> { 0.25f }));
    // Doubling 2048 samples would give 4096; the result is capped at 2048.
    EXPECT_EQ (cabinet::resampleImpulse (std::vector<float> (2048, 1.0f), 48000.0, 96000.0).size(), 2048u);

    // 44.1 kHz to 48 kHz: 1000 samples give trunc(1000 * 48000 / 44100) = 1088, each between its
    // two neighbours at position i * 44100 / 48000.
    const auto rising = ramp (1000, 0.001f);
    // For example, i = 37 reads position 37 * 44100 / 48000 ≈ 33.99, so the expected value is
    // about 0.03399. Only every 37th sample is checked.
    const auto out = cabinet::resampleImpulse (rising, 44100.0, 48000.0);
    ASSERT_EQ (out.size(), 1088u);
    for (std::size_t i = 0; i < out.size(); i += 37)
        EXPECT_NEAR (out[i], 0.001 * (double) i * 44100.0 / 48000.0, 1e-6) << i;
}

TEST_F (Cabinet, FilesAreMixedResampledAndTruncated)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    const auto left = ramp (1000, 0.0005f), right = ramp (1000, -0.0002f, 0.1f);

    struct Case
    {
        const char* name;
        juce::AudioFormat& format;
        double fileRate;
        Channels channels;
        int bits;
        std::size_t expectedLength;
        // 96 kHz gives 2.0, so output sample i reads file sample 2i; 44.1 kHz gives about 0.919.
        double stride; // file samples per output sample
        // 24-bit files quantize the samples, hence 1e-6; 32-bit files stay within float rounding.
        double tolerance;
    };
    const Case cases[] = {
        { "long.wav", wav, 48000.0, { ramp (4800, 1.0e-4f) }, 32, 2048, 1.0, 0.0 },      // the first 42.7 ms
        { "stereo96.wav", wav, 96000.0, { left, right }, 32, 500, 2.0, 1e-7 },            // the mean of both channels
        { "slow.aiff", aiff, 44100.0, { left }, 24, 1088, 44100.0 / 48000.0, 1e-6 },
        { "three.flac", flac, 48000.0, { left, right, ramp (1000, 0.0f, 0.5f) }, 24, 1000, 1.0, 1e-6 }, // first two channels
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        writeAudioFile (file, c.format, c.fileRate, c.channels, c.bits);
        const auto response = cabinet::readImpulseFile (file, 48000.0);
        ASSERT_TRUE (response.has_value()) << c.name;
        ASSERT_EQ (response->size(), c.expectedLength) << c.name;
        // Only the first two channels are averaged, so the three-channel FLAC divides by 2, not 3.
        const std::size_t mixed = std::min<std::size_t> (c.channels.size(), 2);
        for (std::size_t i = 0; i < response->size(); ++i)
        {
            const double pos = (double) i * c.stride;
            const auto k = (std::size_t) pos;
            double expected = 0.0;
            for (std::size_t ch = 0; ch < mixed; ++ch)
            {
                const auto& s = c.channels[ch];
                // At the last source sample the next value is that sample itself, matching the
                // resampler's hold at the end.
                const double next = k + 1 < s.size() ? s[k + 1] : s[k];
                expected += s[k] + (pos - (double) k) * (next - s[k]);
            }
            ASSERT_NEAR ((*response)[i], expected / (double) mixed, c.tolerance + 1e-7) << c.name << " sample " << i;
        }
    }
}

TEST_F (Cabinet, UnusableFilesAreRefused)
{
    // Text under a .wav name, a zero-byte file, a valid header with no samples, and a file that
    // does not exist must all give no value.
    folder.getChildFile ("text.wav").replaceWithText ("this is not audio at all, only text");
    folder.getChildFile ("empty.wav").create();
    wavFile ("silent-header.wav", 48000.0, { {} });
    wavFile ("tiny-rate.wav", 8000.0, { { 0.5f } }); // a single sample at 8 kHz is 6 samples at 48 kHz: fine
    // The trace at a stride of 1 and fraction 0 is NaN → 0, then 0.5 + 0 * (0.25 − 0.5) = 0.5,
    // then 0.25 + 0 * (inf − 0.25) = 0 * inf = NaN → 0, then inf + 0 * (inf − inf) = NaN → 0.
    const auto nonFinite = wavFile ("nan.wav", 48000.0, { { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.25f, std::numeric_limits<float>::infinity() } });

    for (const char* name : { "text.wav", "empty.wav", "silent-header.wav", "missing.wav" })
        EXPECT_FALSE (cabinet::readImpulseFile (folder.getChildFile (name), 48000.0).has_value()) << name;
    // 1 * 48000 / 8000 = 6 samples.
    EXPECT_EQ (cabinet::readImpulseFile (folder.getChildFile ("tiny-rate.wav"), 48000.0)->size(), 6u);
    // A single sample of a 96 kHz file at 48 kHz rounds down to no sample at all.
    EXPECT_FALSE (cabinet::readImpulseFile (wavFile ("short96.wav", 96000.0, { { 0.5f } }), 48000.0).has_value());
    // Results that are not numbers become 0; the interpolation weighs the next sample even at a
    // fraction of 0, so the sample before an infinite one is lost as well.
    EXPECT_EQ (*cabinet::readImpulseFile (nonFinite, 48000.0), (std::vector<float> { 0.0f, 0.5f, 0.0f, 0.0f }));
}

// Whatever loads must also restore: samples beyond +-4 (which the state restore refuses) are
// refused at load time, samples of exactly 4 pass both ways.
TEST_F (Cabinet, LoadAcceptsExactlyWhatTheStateRestores)
{
    // Product 53 is Boxwood in the catalogue table; only it takes a cabinet response in these
    // tests.
    Processor boxwood (53);
    // −4.5 lies outside ±4, so the load warns once and keeps the default name. The state then has
    // no cabinetIR attribute at all.
    completeFileChoice (boxwood, wavFile ("hot.wav", 48000.0, { { 1.0f, -4.5f, 0.25f } }), PresetFileMode::loadImpulseResponse);
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (boxwood.cabinetName, "Original procedural cabinet");
    EXPECT_FALSE (xmlOf (boxwood)->hasAttribute ("cabinetIR"));

    warnings.clear();
    completeFileChoice (boxwood, wavFile ("loud.wav", 48000.0, { { 4.0f, -4.0f, 0.25f } }), PresetFileMode::loadImpulseResponse);
    EXPECT_TRUE (warnings.empty());
    const auto blob = stateOf (boxwood);
    // The reopened processor is constructed after boxwood, so last() below is its recorder, which
    // shows the restored samples reached its engine unchanged.
    Processor reopened (53);
    reopened.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (reopened.cabinetName, "loud.wav");
    EXPECT_EQ (FakeEngineScope<ImpulseRecorder>::last().impulses.back(), (std::vector<float> { 4.0f, -4.0f, 0.25f }));
}

TEST_F (Cabinet, LoadFlowSwapsTheResponseOrReportsTheFailure)
{
    Processor boxwood (53);
    // The reference is taken before the Tidewater processor is built, so it stays Boxwood's
    // recorder even after last() moves on.
    auto& engine = FakeEngineScope<ImpulseRecorder>::last();
    EXPECT_FALSE (xmlOf (boxwood)->hasAttribute ("cabinetIR")); // nothing loaded: no attributes

    const auto response = ramp (300, 0.001f, -0.1f);
    completeFileChoice (boxwood, wavFile ("Room A.wav", 48000.0, { response }), PresetFileMode::loadImpulseResponse);
    EXPECT_TRUE (warnings.empty());
    EXPECT_EQ (boxwood.cabinetName, "Room A.wav");
    ASSERT_EQ (engine.impulses.size(), 1u);
    // The file is already at 48 kHz and holds 300 samples, well under 2048, so the engine gets the
    // samples unchanged.
    EXPECT_EQ (engine.impulses.back(), response);
    EXPECT_FALSE (boxwood.isSuspended());

    const auto xml = xmlOf (boxwood);
    // The saved attribute holds the raw floats of the loaded response, not a re-encoded audio
    // file.
    EXPECT_EQ (xml->getStringAttribute ("cabinetIR"), encode (response));
    EXPECT_EQ (xml->getStringAttribute ("cabinetName"), "Room A.wav");
    EXPECT_EQ (xml->getDoubleAttribute ("cabinetRate"), 48000.0);

    folder.getChildFile ("notes.wav").replaceWithText ("hello");
    folder.getChildFile ("empty.flac").create();
    // A text file, an empty file and a path that does not exist each give one warning with the
    // fixed title and message. The previous name and response stay, and the engine receives
    // nothing new.
    for (const char* name : { "notes.wav", "empty.flac", "missing.aiff" })
    {
        warnings.clear();
        completeFileChoice (boxwood, folder.getChildFile (name), PresetFileMode::loadImpulseResponse);
        ASSERT_EQ (warnings.size(), 1u) << name;
        EXPECT_EQ (warnings[0].title, "IR load failed");
        EXPECT_EQ (warnings[0].message, "Choose a valid WAV, AIFF or FLAC impulse response.");
        EXPECT_EQ (boxwood.cabinetName, "Room A.wav");
        EXPECT_EQ (engine.impulses.size(), 1u);
    }
    warnings.clear();
    // A default juce::File stands for a cancelled chooser, which warns about nothing and changes
    // nothing.
    completeFileChoice (boxwood, juce::File(), PresetFileMode::loadImpulseResponse); // cancelled
    EXPECT_TRUE (warnings.empty());

    // Tidewater never takes a response and never writes the attributes.
    Processor tidewater (17);
    completeFileChoice (tidewater, folder.getChildFile ("Room A.wav"), PresetFileMode::loadImpulseResponse);
    // The warnings were cleared before the cancel, which added none, so this single warning comes
    // from Tidewater.
    EXPECT_EQ (warnings.size(), 1u);
    EXPECT_FALSE (xmlOf (tidewater)->hasAttribute ("cabinetIR"));
}

TEST_F (Cabinet, RateChangesResampleTheStoredResponse)
{
    Processor boxwood (53);
    auto& engine = FakeEngineScope<ImpulseRecorder>::last();
    // Preparing before any load hands the engine nothing.
    boxwood.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (engine.impulses.empty()); // the engine keeps its own default until a load

    const auto response = ramp (4800, 1.0e-4f);
    // 4800 samples at 48 kHz are cut to 2048 when read.
    ASSERT_TRUE (boxwood.loadImpulseResponseFile (wavFile ("long.wav", 48000.0, { response })));
    ASSERT_EQ (engine.impulses.back().size(), 2048u);

    // 2048 stored samples at 96 kHz would be 4096: clamped to 2048, the first half of the response.
    boxwood.prepareToPlay (96000.0, 256);
    const auto& at96 = engine.impulses.back();
    ASSERT_EQ (at96.size(), 2048u);
    EXPECT_FLOAT_EQ (at96[1], 0.5e-4f);
    EXPECT_NEAR (at96[2047], 1023.5e-4f, 1e-7f);
    // Back at 48 kHz the stored response is intact.
    boxwood.prepareToPlay (48000.0, 256);
    // Each rate change resamples the stored 2048-sample response, not the last output, so
    // returning to 48 kHz gives back its first 2048 samples exactly.
    EXPECT_EQ (engine.impulses.back(), std::vector<float> (response.begin(), response.begin() + 2048));
    EXPECT_EQ (xmlOf (boxwood)->getDoubleAttribute ("cabinetRate"), 48000.0);
}

// Four stored samples at 48 kHz become 4 * 48000 / rate samples. 24000 gives 8. 1000 is raised to
// 8000, giving 24. 500000 is lowered to 384000, giving 0.5, which becomes the minimum of 1. A
// missing or non-finite rate counts as 48000, giving 4. Sample 0 always reads position 0, so it
// stays 0.5.
TEST_F (Cabinet, StateRestoresTheResponseNameAndClampedRate)
{
    const std::vector<float> response { 0.5f, -0.25f, 0.125f, 1.0f };
    struct Case
    {
        const char* rate; // nullptr: attribute missing
        double expectedRate;
        std::size_t expectedLength; // handed to the engine at 48 kHz
    };
    const Case cases[] = {
        { "24000", 24000.0, 8 },
        { "1000", 8000.0, 24 },
        { "500000", 384000.0, 1 },
        { nullptr, 48000.0, 4 },
        { "nan", 48000.0, 4 }, // a rate that is not a number counts as missing
        { "inf", 48000.0, 4 },
    };
    for (const auto& c : cases)
    {
        Processor boxwood (53);
        auto& engine = FakeEngineScope<ImpulseRecorder>::last();
        auto xml = xmlOf (boxwood);
        xml->setAttribute ("cabinetIR", encode (response));
        xml->setAttribute ("cabinetName", "Stored cab");
        if (c.rate != nullptr)
            xml->setAttribute ("cabinetRate", c.rate);
        const auto blob = wrap (*xml);
        boxwood.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (boxwood.cabinetName, "Stored cab");
        ASSERT_EQ (engine.impulses.size(), 1u) << c.rate;
        EXPECT_EQ (engine.impulses[0].size(), c.expectedLength) << c.rate;
        EXPECT_TRUE (std::isfinite (engine.impulses[0][0])) << c.rate;
        EXPECT_EQ (engine.impulses[0][0], 0.5f);
        const auto saved = xmlOf (boxwood);
        EXPECT_EQ (saved->getDoubleAttribute ("cabinetRate"), c.expectedRate) << c.rate;
        // The attribute keeps the response at its stored rate; it is not replaced by the resampled
        // copy.
        EXPECT_EQ (saved->getStringAttribute ("cabinetIR"), encode (response));
        EXPECT_FALSE (boxwood.isSuspended());
    }
}

TEST_F (Cabinet, RefusedResponsesKeepTheLoadedOneButRestoreParameters)
{
    Processor boxwood (53);
    auto& engine = FakeEngineScope<ImpulseRecorder>::last();
    ASSERT_TRUE (boxwood.loadImpulseResponseFile (wavFile ("kept.wav", 48000.0, { { 0.5f, 0.25f } })));
    const auto keptState = xmlOf (boxwood)->getStringAttribute ("cabinetIR");

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    juce::MemoryBlock sixBytes ("abcdef", 6);
    // The refused values are, in order: more than 2048 floats; a byte count that is not a multiple
    // of 4; a sample beyond ±4; a NaN; an empty payload; a huge declared size; a negative size;
    // and no size prefix.
    const juce::String refused[] = {
        encode (std::vector<float> (2049, 0.1f)), // 8196 bytes
        sixBytes.toBase64Encoding(),
        encode ({ 0.1f, 4.5f }),
        encode ({ 0.1f, nan }),
        encode ({}),                   // 0 bytes
        "99999999999.AAAA",            // a huge declared size, refused before decoding
        "-8.AAAAAAAAAAAA",
        "no dot at all",
    };
    // Each pass writes a new lowcut value (30, 40, 50, …), so each pass separately proves the
    // parameters were restored even though the response was refused.
    float lowCut = 30.0f;
    for (const auto& encoded : refused)
    {
        auto xml = xmlOf (boxwood);
        xml->setAttribute ("cabinetIR", encoded);
        xml->setAttribute ("cabinetName", "intruder.wav");
        // The lowcut parameter must appear as a child element with an id attribute, or this
        // dereference fails.
        xml->getChildByAttribute ("id", "lowcut")->setAttribute ("value", lowCut);
        const auto blob = wrap (*xml);
        boxwood.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (boxwood.cabinetName, "kept.wav") << encoded;
        EXPECT_EQ (engine.impulses.size(), 1u) << encoded;
        EXPECT_EQ (xmlOf (boxwood)->getStringAttribute ("cabinetIR"), keptState);
        EXPECT_FLOAT_EQ (boxwood.parameters.getRawParameterValue ("lowcut")->load(), lowCut) << encoded;
        lowCut += 10.0f;
    }

    // A state without cabinet attributes leaves the loaded response alone; one of another product
    // changes nothing at all.
    auto plain = xmlOf (boxwood);
    plain->removeAttribute ("cabinetIR");
    plain->removeAttribute ("cabinetName");
    plain->removeAttribute ("cabinetRate");
    auto foreign = xmlOf (boxwood);
    // A blob marked as product 52 is ignored as a whole, so its cabinetName never replaces the
    // loaded one.
    foreign->setAttribute ("product", 52);
    foreign->setAttribute ("cabinetName", "foreign.wav");
    for (const auto* xml : { plain.get(), foreign.get() })
    {
        const auto blob = wrap (*xml);
        boxwood.setStateInformation (blob.getData(), (int) blob.getSize());
    }
    EXPECT_EQ (boxwood.cabinetName, "kept.wav");
    EXPECT_EQ (engine.impulses.size(), 1u);
}

// vek-host reaches the response of a hosted plug-in only through its state.
TEST_F (Cabinet, StateBlobOfBoxwoodCarriesAnAddedResponse)
{
    const std::vector<float> response { 0.5f, -0.5f, 0.25f };
    Processor boxwood (53);
    auto blob = stateOf (boxwood);
    // Adds the cabinet attributes to an existing Boxwood blob. Restoring it resamples the response
    // from 44.1 kHz to 48 kHz, exactly as resampleImpulse would.
    ASSERT_TRUE (cabinet::addToStateBlob (blob, response, "host.wav", 44100.0));
    Processor restored (53);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (restored.cabinetName, "host.wav");
    EXPECT_EQ (FakeEngineScope<ImpulseRecorder>::last().impulses.back(), cabinet::resampleImpulse (response, 44100.0, 48000.0));

    Processor tidewater (17);
    auto other = stateOf (tidewater);
    const auto before = other;
    // A Tidewater blob is refused, and its bytes are left unchanged.
    EXPECT_FALSE (cabinet::addToStateBlob (other, response, "host.wav", 48000.0));
    EXPECT_EQ (other, before);
}
