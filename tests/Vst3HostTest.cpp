/*
 * Tests the built plug-in bundle end to end by launching the host tool through runHost with
 * command-line arguments, then checking its exit status, its printed output and the files it
 * writes. The info and state commands answer in JSON, which the tests parse with juce::JSON. The
 * render tests make and check their WAV files with writeWav and readWav, and the snapshot and
 * editor tests decode their PNG images with readPng. Each error case expects status 1 and a single
 * line starting with the tool's prefix. The tests share no state: each makes its own temporary
 * files, which juce::TemporaryFile removes when the test ends.
 */
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "support/HostProcess.h"

#include <tuple>

#include <gtest/gtest.h>

// The built bundle seen through the VST3 interface: vek-host loads it through its exported
// entry points as a DAW does and reports what the wrapper answers.
namespace
{
// Writes a 32-bit float stereo WAV of programme-like material.
void writeWav (const juce::File& file, int frames, double sampleRate)
{
    // Two channels of frames samples each; the random generator has the fixed seed 8, so every run
    // writes identical noise and the render results can be compared exactly.
    juce::AudioBuffer<float> buffer (2, frames);
    juce::Random random (8);
    for (int i = 0; i < frames; ++i)
    {
        const float t = static_cast<float> (i / sampleRate);
        // The noise burst is on for one 4800-sample block in every three: samples 0..4799 are on,
        // 4800..14399 off, then on again from 14400. At 48 kHz that is 0.1 s on and 0.2 s off. It
        // is added to the left channel and subtracted from the right.
        const float burst = (i / 4800) % 3 == 0 ? random.nextFloat() - 0.5f : 0.0f;
        buffer.setSample (0, i, 0.6f * std::sin (2.0f * juce::MathConstants<float>::pi * 120.0f * t) + burst);
        buffer.setSample (1, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 2800.0f * t) - burst);
    }
    juce::WavAudioFormat wav;
    // The writer takes the released output stream, and the file is only complete once the writer
    // is destroyed at the end of this function. A null writer stops only this helper through
    // ASSERT_NE, not the calling test.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes the released input stream. The buffer is sized from the file's own channel
    // count and length, so callers check those rather than assume them.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
} // namespace

TEST (Vst3Host, InfoReportsTidewatersIdentityAndParameters)
{
    // The host's full output is streamed into each assertion message, so a failure shows exactly
    // what it printed.
    const auto run = runHost ({ "info", VEK_BUNDLE_PATH });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto info = juce::JSON::parse (run.output);
    ASSERT_TRUE (info.isObject()) << run.output;

    EXPECT_EQ (info["name"].toString(), "Vek Tidewater");
    EXPECT_EQ (info["vendor"].toString(), "Vek Audio");
    EXPECT_EQ (info["version"].toString(), "0.4.0");
    // Only the prefix is checked, so any subcategory after Fx passes.
    EXPECT_TRUE (info["category"].toString().startsWith ("Fx"));
    EXPECT_FALSE ((bool) info["isInstrument"]);
    EXPECT_EQ ((int) info["inputChannels"], 2);
    EXPECT_EQ ((int) info["outputChannels"], 2);
    EXPECT_EQ ((int) info["latencySamples"], 0);
    EXPECT_EQ ((double) info["tailSeconds"], 0.0);
    EXPECT_FALSE ((bool) info["acceptsMidi"]);
    EXPECT_FALSE ((bool) info["producesMidi"]);

    // Expected names in the order the host lists the parameters; index 8 is the only one that must
    // be flagged as the bypass.
    const char* names[] = { "Low Range", "Low Mid Range", "High Mid Range", "High Range",
                            "Frequency Scale", "Q", "Threshold", "Mix", "Bypass" };
    const auto* parameters = info["parameters"].getArray();
    ASSERT_NE (parameters, nullptr);
    // ASSERT stops the test on a wrong count, so the loop below never indexes past the array.
    ASSERT_EQ (parameters->size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ ((*parameters)[i]["name"].toString(), names[i]);
        EXPECT_EQ ((bool) (*parameters)[i]["isBypass"], i == 8) << names[i];
    }
    // Low Range defaults to -6 dB in -18..18, a third of the way up its linear range.
    EXPECT_NEAR ((double) (*parameters)[0]["defaultNormalised"], 1.0 / 3.0, 1e-6);
    // The display text has three decimal places, the same format the state test expects for every
    // continuous parameter.
    EXPECT_EQ ((*parameters)[0]["defaultText"].toString(), "-6.000");
}

TEST (Vst3Host, BadBundleIsAOneLineErrorWithStatus1)
{
    // A path that does not exist must fail with status 1 and one line of output; trimEnd allows a
    // trailing newline but no line break inside the message.
    const auto missing = runHost ({ "info", "/nonexistent/Nothing.vst3" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.output.startsWith ("vek-host: "));
    EXPECT_EQ (missing.output.trimEnd().indexOfChar ('\n'), -1);

    // A file with the bundle's extension but plain-text content tests the loader's failure rather
    // than the path lookup. It is deleted right after the run, so it does not outlive the test
    // even when the checks fail.
    const auto temporary = juce::File::createTempFile (".vst3");
    temporary.replaceWithText ("not a plug-in");
    const auto notABundle = runHost ({ "info", temporary.getFullPathName() });
    temporary.deleteFile();
    EXPECT_EQ (notABundle.exitCode, 1);
    EXPECT_TRUE (notABundle.output.startsWith ("vek-host: "));
}

TEST (Vst3Host, RenderWithBypassSwitchedOnEndsAsTheExactInput)
{
    const juce::TemporaryFile input (".wav"), output (".wav");
    const double sampleRate = 48000.0;
    // Four seconds at 48 kHz: 192000 frames.
    writeWav (input.getFile(), 4 * 48000, sampleRate);

    // Low Range -12 and Threshold -40 make the processor cut audibly. The block size of 333 puts
    // the bypass switch at 1.5 s (frame 72000, block 216.2) inside a block, and because it does
    // not divide 192000, the last block is short.
    const auto run = runHost ({ "render", VEK_BUNDLE_PATH, input.getFile().getFullPathName(), output.getFile().getFullPathName(),
                                "--set", "Low Range=-12", "--set", "Threshold=-40", "--block", "333", "--bypass-at", "1.5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto summary = juce::JSON::parse (run.output);
    // The frame count must equal the input length, so the host neither drops nor adds frames.
    EXPECT_EQ ((int) summary["frames"], 4 * 48000);
    EXPECT_EQ ((int) summary["latencySamples"], 0);

    const auto in = readWav (input.getFile());
    const auto out = readWav (output.getFile());
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());
    ASSERT_EQ (out.getNumChannels(), 2);

    // Before the switch the equaliser cuts; 1.5 s after it (the fade's weight has long fallen
    // below the smallest float) every sample is the input's.
    double cutEnergy = 0.0, inEnergy = 0.0;
    // The left channel from 0.5 s to 1.5 s (frames 24000..72000) lies wholly before the switch;
    // the cut must remove at least three quarters of its energy.
    for (int i = 24000; i < 72000; ++i)
        cutEnergy += out.getSample (0, i) * out.getSample (0, i), inEnergy += in.getSample (0, i) * in.getSample (0, i);
    EXPECT_LT (cutEnergy, 0.25 * inEnergy);
    // From 3 s (frame 144000), 1.5 s after the switch, both channels must equal the input bit for
    // bit. ASSERT stops at the first mismatch, so a failure prints one sample rather than
    // thousands.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 3 * 48000; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (channel, i), in.getSample (channel, i)) << channel << " " << i;
}

TEST (Vst3Host, RenderErrorsAreOneLineAndKeepAnExistingOutput)
{
    // The output file already holds known text, so the test can tell whether any failing run wrote
    // to it or removed it.
    const juce::TemporaryFile input (".wav"), output (".wav");
    writeWav (input.getFile(), 4800, 44100.0);
    output.getFile().replaceWithText ("keep me");
    const auto path = output.getFile().getFullPathName();

    // Four failing runs: a missing input, an unknown parameter name, a Q value the host must
    // reject, and a zero block size.
    const juce::StringArray failing[] = {
        { "render", VEK_BUNDLE_PATH, "/nonexistent/in.wav", path },
        { "render", VEK_BUNDLE_PATH, input.getFile().getFullPathName(), path, "--set", "Unknown=1" },
        { "render", VEK_BUNDLE_PATH, input.getFile().getFullPathName(), path, "--set", "Q=9" },
        { "render", VEK_BUNDLE_PATH, input.getFile().getFullPathName(), path, "--block", "0" },
    };
    for (const auto& arguments : failing)
    {
        const auto run = runHost (arguments);
        // joinIntoString puts the failing command line into the message.
        EXPECT_EQ (run.exitCode, 1) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.startsWith ("vek-host: ")) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    }
    // Checked once after all four runs: none of them may have touched the existing output.
    EXPECT_EQ (output.getFile().loadFileAsString(), "keep me");
}

TEST (Vst3Host, SavedStateRestoresEveryParameterInAFreshInstance)
{
    const juce::TemporaryFile state (".state");
    // Sets all nine parameters away from their defaults, including both ends of a range (18 and
    // -18) and fractional values, then saves the state in one host process.
    const auto saved = runHost ({ "state", VEK_BUNDLE_PATH, "--save", state.getFile().getFullPathName(),
                                  "--set", "Low Range=-12.5", "--set", "Low Mid Range=3", "--set", "High Mid Range=18",
                                  "--set", "High Range=-18", "--set", "Frequency Scale=1.7", "--set", "Q=4.2",
                                  "--set", "Threshold=-51", "--set", "Mix=42", "--set", "Bypass=1" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    // A second, separate host process loads the file, so the values it reports can only come from
    // the saved state.
    const auto loaded = runHost ({ "state", VEK_BUNDLE_PATH, "--load", state.getFile().getFullPathName() });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    const auto parameters = juce::JSON::parse (loaded.output);
    // Continuous values read back with three decimals; Bypass=1 reads back as the text On.
    const char* expected[][2] = { { "Low Range", "-12.500" }, { "Low Mid Range", "3.000" }, { "High Mid Range", "18.000" },
                                  { "High Range", "-18.000" }, { "Frequency Scale", "1.700" }, { "Q", "4.200" },
                                  { "Threshold", "-51.000" }, { "Mix", "42.000" }, { "Bypass", "On" } };
    // The load command prints a JSON array of name and text pairs in parameter order.
    ASSERT_EQ (parameters.size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (parameters[i]["name"].toString(), expected[i][0]);
        EXPECT_EQ (parameters[i]["text"].toString(), expected[i][1]) << expected[i][0];
    }
}

namespace
{
juce::Image readPng (const juce::File& file)
{
    // If decoding fails, the returned Image is null with zero width and height, which the callers'
    // size checks then report.
    juce::FileInputStream stream (file);
    return juce::PNGImageFormat().decodeImage (stream);
}
} // namespace

TEST (Vst3Host, SnapshotRendersAnyProductsEditor)
{
    const juce::TemporaryFile picture (".png");
    // Products 17 and 60 at the default width of 1100 give different heights. The snapshot command
    // takes a product id instead of a bundle path, and each pass overwrites the same picture file.
    for (const auto& [product, width, height] : { std::tuple { "17", 1100, 779 }, std::tuple { "60", 1100, 981 } })
    {
        const auto run = runHost ({ "snapshot", "--product", product, picture.getFile().getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto image = readPng (picture.getFile());
        EXPECT_EQ (image.getWidth(), width);
        EXPECT_EQ (image.getHeight(), height);
    }
    // 1650 is 1.5 times 1100; 779 × 1.5 is 1168.5, and the check below expects 1168.
    const auto wide = runHost ({ "snapshot", "--product", "17", picture.getFile().getFullPathName(), "--width", "1650" });
    ASSERT_EQ (wide.exitCode, 0) << wide.output;
    EXPECT_EQ (readPng (picture.getFile()).getHeight(), 1168); // the largest window the limits allow
    // An unknown product id must fail with status 1.
    EXPECT_EQ (runHost ({ "snapshot", "--product", "99", picture.getFile().getFullPathName() }).exitCode, 1);
}

// The plug-in's editor opened through the VST3 interface in a real window (./vek test provides
// an X server when there is no display).
TEST (Vst3Host, EditorOpensInAWindowAndPaints)
{
    // An ASSERT rather than a skip: without DISPLAY, the test fails with a message saying how to
    // provide one.
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs a display: run ./vek test, which starts Xvfb, or set DISPLAY";
    const juce::TemporaryFile picture (".png");
    const auto run = runHost ({ "editor", VEK_BUNDLE_PATH, picture.getFile().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = readPng (picture.getFile());
    // The same 1100 by 779 size as the snapshot of product 17.
    ASSERT_EQ (image.getWidth(), 1100);
    ASSERT_EQ (image.getHeight(), 779);
    // The painted front panel: the dark left rail, the light brushed plate, the dark spectrum view.
    EXPECT_LT (image.getPixelAt (10, 300).getPerceivedBrightness(), 0.3f);
    // Together the three probes need both dark and light regions, so a blank or unpainted window
    // fails at least one of them.
    EXPECT_GT (image.getPixelAt (700, 112).getPerceivedBrightness(), 0.6f);
    EXPECT_LT (image.getPixelAt (500, 300).getPerceivedBrightness(), 0.3f);
}
