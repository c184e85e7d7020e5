/*
 * Tests the host's render command end to end by running the host as a child process through
 * runHost, then checking its exit code, the JSON summary it prints and the WAV files it writes.
 * writeNoiseWav makes a repeatable stereo noise file whose integer samples are exact. readRaw
 * reads a WAV back as raw integers, so files compare bit for bit without float conversion.
 * parseSummary turns a successful run's output into JSON. Each test builds argument lists, runs
 * the host, and compares the outputs with each other or with values computed here.
 */
#include "support/HostProcess.h"
#include "tools/NoteInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <tuple>

#include <gtest/gtest.h>

// vek-host render: any ProductId through the Processor, the bundle through VST3, instruments from
// notes, exact pass-through of integer files, and the errors a user meets.
namespace
{
// A stereo WAV of random samples over the whole range, both extremes included.
juce::AudioBuffer<float> writeNoiseWav (const juce::File& file, int bits, int frames)
{
    // Number of quantisation steps per unit of amplitude: 16 bits gives 32768, so every sample
    // becomes a multiple of 1/32768. For 32-bit float, steps is 1 and the samples are left
    // unquantised.
    const double steps = bits == 32 ? 1.0 : std::ldexp (1.0, bits - 1);
    juce::AudioBuffer<float> buffer (2, frames);
    // The fixed seed makes every call with the same bits and frames produce the same samples.
    juce::Random random (17);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
        {
            const double uniform = random.nextDouble() * 2.0 - 1.0;
            buffer.setSample (channel, i, (float) (bits == 32 ? uniform : std::round (uniform * steps) / steps));
        }
    // Frame 0 holds the two integer extremes. At 16 bits these are -1.0 and 32767/32768. At 32
    // bits steps is 1, so the right sample is 0.
    buffer.setSample (0, 0, -1.0f);
    buffer.setSample (1, 0, (float) ((steps - 1.0) / steps));

    juce::WavAudioFormat wav;
    // Also lets the loop in the bypass test reuse one temporary file for every bit depth.
    file.deleteFile(); // an output stream on an existing file appends
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, bits, {}, 0));
    // JUCE's writer truncates towards minus infinity; nudging each sample half a step up makes
    // it write exactly the integers above.
    juce::AudioBuffer<float> nudged (buffer);
    // Example at 16 bits: 0.25 becomes 0.25 + 1/65536, which truncates back to 8192/32768. jmin
    // keeps a value that rounded to 1.0 at full scale instead of pushing it past it.
    if (bits < 32)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < frames; ++i)
                nudged.setSample (channel, i, juce::jmin (1.0f, (float) (buffer.getSample (channel, i) + 0.5 / steps)));
    // The writer is destroyed when this function returns, which completes the file before any
    // caller reads it.
    writer->writeFromAudioSampleBuffer (nudged, 0, frames);
    // Returns the unnudged values, which are what the file holds, so callers can compute levels
    // from them.
    return buffer;
}

// Keeps the reader with the samples so tests can check its format fields. A null reader means the
// file could not be opened as WAV, and samples is then empty.
struct FileContents
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::vector<std::vector<int>> samples; // left-justified integers, or float bits for float files
};

FileContents readRaw (const juce::File& file)
{
    FileContents contents;
    juce::WavAudioFormat wav;
    // The true argument asks the reader to delete the stream if opening fails, so the released
    // stream is not leaked.
    contents.reader.reset (wav.createReaderFor (file.createInputStream().release(), true));
    if (contents.reader == nullptr)
        return contents;
    const int frames = (int) contents.reader->lengthInSamples;
    contents.samples.assign (contents.reader->numChannels, std::vector<int> ((size_t) frames));
    // A null-terminated pointer array; for a mono file the second entry is already the terminator.
    int* channels[] = { contents.samples[0].data(), contents.samples.size() > 1 ? contents.samples[1].data() : nullptr, nullptr };
    // Reading into int buffers gives the stored integers (or float bit patterns) directly, so the
    // equality checks are exact.
    contents.reader->read (channels, (int) contents.reader->numChannels, 0, frames, false);
    return contents;
}

juce::var parseSummary (const HostRun& run)
{
    // A failed run yields a void var. Lookups on it are void, so the following EXPECTs fail
    // instead of the test parsing error text as JSON.
    return run.exitCode == 0 ? juce::JSON::parse (run.output) : juce::var();
}
} // namespace

TEST (Render, ProductPathMatchesTheBundleAndReportsLevels)
{
    const juce::TemporaryFile input (".wav"), fromBundle (".wav"), fromProduct (".wav");
    // A 32-bit float source, so its left channel's frame 0 is exactly -1.0. That is where the
    // expected inputPeak of 1.0 comes from.
    const auto source = writeNoiseWav (input.getFile(), 32, 24000);
    const juce::StringArray settings { "--set", "Low Range=-12", "--set", "Threshold=-40" };

    juce::StringArray bundleArguments { "render", VEK_BUNDLE_PATH, input.getFile().getFullPathName(), fromBundle.getFile().getFullPathName() };
    juce::StringArray productArguments { "render", "--product", "17", input.getFile().getFullPathName(), fromProduct.getFile().getFullPathName() };
    bundleArguments.addArray (settings);
    productArguments.addArray (settings);
    const auto bundleRun = runHost (bundleArguments), productRun = runHost (productArguments);
    ASSERT_EQ (bundleRun.exitCode, 0) << bundleRun.output;
    ASSERT_EQ (productRun.exitCode, 0) << productRun.output;

    juce::MemoryBlock bundleBytes, productBytes;
    fromBundle.getFile().loadFileAsData (bundleBytes);
    fromProduct.getFile().loadFileAsData (productBytes);
    // The bundle route and the --product 17 route, given the same --set values, must write
    // byte-identical files.
    EXPECT_TRUE (bundleBytes == productBytes);

    double sumOfSquares = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < source.getNumSamples(); ++i)
            sumOfSquares += (double) source.getSample (channel, i) * source.getSample (channel, i);
    // Mean square over both channels and all frames, in dB as 10·log10 of power; this should match
    // the host's inputRmsDb.
    const double rmsDb = 10.0 * std::log10 (sumOfSquares / (2.0 * source.getNumSamples()));

    const auto summary = parseSummary (productRun);
    EXPECT_EQ (summary["product"].toString(), "Vek Tidewater");
    EXPECT_EQ ((int) summary["latencySamples"], 0);
    EXPECT_EQ ((int) summary["frames"], 24000);
    EXPECT_FLOAT_EQ ((float) (double) summary["inputPeak"], 1.0f);
    EXPECT_NEAR ((double) summary["inputRmsDb"], rmsDb, 1e-6);
    // The equaliser cuts the loud noise.
    EXPECT_LT ((double) summary["outputRmsDb"], rmsDb - 1.0);
    EXPECT_GT ((double) summary["realTimeFactor"], 0.0);
}

// A bypassed render through the bundle and a render through a product that passes audio
// unchanged (ProductId 0) give back every sample of an integer file bit for bit, and keep a float
// file float.
TEST (Render, BypassedAndTransparentRendersGiveTheInputBackBitForBit)
{
    const juce::TemporaryFile input (".wav"), output (".wav");
    // Six runs: each bit depth through each route. The same input and output files are reused
    // every time.
    for (const int bits : { 16, 24, 32 })
        for (const auto& route : { juce::StringArray { VEK_BUNDLE_PATH }, juce::StringArray { "--product", "0" } })
        {
            writeNoiseWav (input.getFile(), bits, 20000);
            juce::StringArray arguments { "render" };
            arguments.addArray (route);
            arguments.addArray ({ input.getFile().getFullPathName(), output.getFile().getFullPathName(), "--set", "Bypass=1" });
            const auto run = runHost (arguments);
            ASSERT_EQ (run.exitCode, 0) << run.output;

            const auto in = readRaw (input.getFile()), out = readRaw (output.getFile());
            ASSERT_NE (out.reader, nullptr);
            // Checks the helper's file first, so a format mismatch is blamed on the host's output
            // and not on the input.
            ASSERT_EQ (in.reader->bitsPerSample, (unsigned int) bits);
            EXPECT_EQ (out.reader->bitsPerSample, in.reader->bitsPerSample) << bits;
            // Only the 32-bit file may be float; integer inputs must stay integer.
            EXPECT_EQ (out.reader->usesFloatingPointData, bits == 32) << bits;
            for (size_t channel = 0; channel < 2; ++channel)
                ASSERT_TRUE (out.samples[channel] == in.samples[channel]) << bits << "-bit, " << route[0] << ", channel " << channel;
        }
}

TEST (Render, InstrumentsPlayTheSameNotesFromAListOrAMidiFile)
{
    const juce::TemporaryFile midiFile (".mid"), fromList (".wav"), fromMidi (".wav");
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0.0));
    track.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80).withTimeStamp (480.0));
    track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (960.0));
    track.addEvent (juce::MidiMessage::noteOff (1, 64).withTimeStamp (1440.0));
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960); // at the default 120 bpm, 960 ticks are half a second
    file.addTrack (track);
    {
        juce::FileOutputStream stream (midiFile.getFile());
        ASSERT_TRUE (file.writeTo (stream));
    }

    const auto listRun = runHost ({ "render", "--product", "60", fromList.getFile().getFullPathName(), "--notes", "C4@0:0.5/100,E4@0.25:0.5/80", "--seconds", "1.5" });
    const auto midiRun = runHost ({ "render", "--product", "60", fromMidi.getFile().getFullPathName(), "--midi", midiFile.getFile().getFullPathName(), "--seconds", "1.5" });
    ASSERT_EQ (listRun.exitCode, 0) << listRun.output;
    ASSERT_EQ (midiRun.exitCode, 0) << midiRun.output;
    EXPECT_EQ (parseSummary (listRun)["product"].toString(), "Vek Chapel");
    // 1.5 s at 48000 Hz is 72000 frames.
    EXPECT_EQ ((int) parseSummary (listRun)["frames"], 72000);

    const auto list = readRaw (fromList.getFile()), midi = readRaw (fromMidi.getFile());
    ASSERT_NE (list.reader, nullptr);
    EXPECT_EQ (list.reader->numChannels, 2u);
    // The two note sources must produce identical samples.
    EXPECT_EQ (list.samples, midi.samples);

    // Without --seconds the render lasts until two seconds after the last note ends (1.5 s).
    const auto untilEnd = runHost ({ "render", "--product", "60", fromList.getFile().getFullPathName(), "--notes", "C4@0.5:1" });
    EXPECT_EQ ((int) parseSummary (untilEnd)["frames"], 168000) << untilEnd.output;
}

TEST (Render, BadRequestsFailInOneLineAndWriteNothing)
{
    const juce::TemporaryFile input (".wav");
    writeNoiseWav (input.getFile(), 24, 4800);
    const auto in = input.getFile().getFullPathName();
    // A path that does not exist yet, so the check inside the loop catches any file a failed run
    // leaves behind.
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("render", ".wav").getFullPathName();

    // Each case pairs the arguments after "render" with text the single error line must contain.
    const std::tuple<juce::StringArray, const char*> cases[] = {
        { { "--product", "17", in, out, "--set", "Treble=3" }, "its parameters are Low Range, Low Mid Range, High Mid Range, High Range, Frequency Scale, Q, Threshold, Mix, Bypass" },
        { { "--product", "17", in, out, "--set", "Q=9" }, "Q of Vek Tidewater takes 0.4 to 5, not 9" },
        { { "--product", "17", in, out, "--set", "Bypass=0.5" }, "takes 0 or 1" },
        { { "--product", "63", in, out }, "--product must be a ProductId from 0 to 62" },
        { { "--product", "60", in, out }, "Vek Chapel is an instrument" },
        { { "--product", "60", out }, "an instrument needs --midi or --notes" },
        { { "--product", "17", in, out, "--notes", "C4@0:1" }, "are for instruments" },
        { { "--product", "60", out, "--notes", "H2@0:1" }, "got: H2@0:1" },
        { { "--product", "60", out, "--notes", "C4@0:0" }, "got: C4@0:0" },
        { { "--product", "60", out, "--midi", "/nonexistent/phrase.mid" }, "cannot read a Standard MIDI File" },
        { { "--product", "60", out, "--midi", in, "--notes", "C4@0:1" }, "either with --midi or with --notes" },
        { { VEK_BUNDLE_PATH, in, out, "--seconds", "2" }, "are for instruments" },
    };
    for (const auto& [arguments, reason] : cases)
    {
        juce::StringArray command { "render" };
        command.addArray (arguments);
        const auto run = runHost (command);
        EXPECT_TRUE (isOneLineFailure (run)) << command.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (reason)) << run.output;
        EXPECT_FALSE (juce::File (out).exists()) << command.joinIntoString (" ");
    }
}

TEST (NoteInput, NamesListsAndTheirErrors)
{
    // C4 is 60, so C-1 is 0 and G9 is 127. Anything past 127, an unknown letter, a missing octave,
    // trailing text or an empty name gives -1. A bare number is read as the note number itself.
    const std::pair<const char*, int> names[] = { { "C4", 60 }, { "A4", 69 }, { "c#4", 61 }, { "Bb3", 58 }, { "C-1", 0 }, { "G9", 127 },
                                                  { "G#9", -1 }, { "60", 60 }, { "128", -1 }, { "H4", -1 }, { "C", -1 }, { "", -1 }, { "C4x", -1 } };
    for (const auto& [name, number] : names)
        EXPECT_EQ (noteNumberFromName (name), number) << name;

    juce::MidiMessageSequence notes;
    juce::String error;
    // The list is given out of time order and with a space after the comma. The parsed events come
    // back sorted by time. The note without a velocity gets 100.
    ASSERT_TRUE (parseNoteList ("E4@0.5:0.25, C4@0:1/127", notes, error)) << error;
    ASSERT_EQ (notes.getNumEvents(), 4);
    const std::tuple<double, int, bool, int> expected[] = { { 0.0, 60, true, 127 }, { 0.5, 64, true, 100 }, { 0.75, 64, false, 0 }, { 1.0, 60, false, 0 } };
    for (int i = 0; i < 4; ++i)
    {
        const auto& message = notes.getEventPointer (i)->message;
        const auto& [time, note, on, velocity] = expected[i];
        EXPECT_DOUBLE_EQ (message.getTimeStamp(), time) << i;
        EXPECT_EQ (message.getNoteNumber(), note) << i;
        EXPECT_EQ (message.isNoteOn(), on) << i;
        if (on)
            EXPECT_EQ (message.getVelocity(), velocity) << i;
    }

    // Rejected: an empty list, a missing length, velocities of 0, 128 or 64.5, a negative start,
    // and the separators in the wrong order.
    for (const char* bad : { "", "C4@0", "C4@0:1/0", "C4@0:1/128", "C4@-1:1", "C4@0:1/64.5", "C4:0@1" })
    {
        juce::MidiMessageSequence ignored;
        EXPECT_FALSE (parseNoteList (bad, ignored, error)) << bad;
    }
}

// --ir hands Boxwood a response through its host state; other products and unusable files are
// one-line errors.
TEST (Render, BoxwoodTakesACabinetResponse)
{
    // The text file keeps a .wav suffix but holds no audio, so it tests content rather than the
    // file name.
    const juce::TemporaryFile input (".wav"), response (".wav"), withDefault (".wav"), withResponse (".wav"), text (".wav");
    writeNoiseWav (input.getFile(), 32, 4800);
    {
        juce::WavAudioFormat wav;
        // A two-sample mono float response; its taps sum to 0.15, so it passes far less level than
        // full scale.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (response.getFile().createOutputStream().release(), 48000.0, 1, 32, {}, 0));
        const float quiet[] = { 0.1f, 0.05f };
        const float* channels[] = { quiet };
        writer->writeFromFloatArrays (channels, 1, 2);
    }
    text.getFile().replaceWithText ("not audio");

    const auto render = [&] (const juce::File& out, const juce::StringArray& extra) {
        // Room=0 is passed to every render here, so the two outputs are rendered alike apart from
        // the response.
        juce::StringArray arguments { "render", "--product", "53", input.getFile().getFullPathName(), out.getFullPathName(), "--set", "Room=0" };
        arguments.addArray (extra);
        return runHost (arguments);
    };
    const auto plain = render (withDefault.getFile(), {});
    const auto loaded = render (withResponse.getFile(), { "--ir", response.getFile().getFullPathName() });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    // A response of 0.1 and 0.05 keeps the noise far quieter than the default cabinet.
    EXPECT_LT ((double) parseSummary (loaded)["outputPeak"], 0.5 * (double) parseSummary (plain)["outputPeak"]);

    // An unreadable response file must fail in one line.
    EXPECT_TRUE (isOneLineFailure (render (withResponse.getFile(), { "--ir", text.getFile().getFullPathName() })));
    // --ir on another product must fail, and the message must name Boxwood.
    const auto other = runHost ({ "render", "--product", "17", input.getFile().getFullPathName(), withResponse.getFile().getFullPathName(), "--ir",
                                  response.getFile().getFullPathName() });
    EXPECT_TRUE (isOneLineFailure (other)) << other.output;
    EXPECT_TRUE (other.output.contains ("Boxwood"));
}
