#include "support/HostProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

#include <gtest/gtest.h>

// The LV2 build of Tidewater against its VST3 build, both loaded by vek-host through JUCE's hosting
// of each format: the same parameters, and bit-identical renders.
namespace
{
juce::var parametersOf (const char* bundle)
{
    const auto run = runHost ({ "info", bundle });
    return run.exitCode == 0 ? juce::JSON::parse (run.output)["parameters"] : juce::var (run.output);
}
} // namespace

// JUCE's LV2 hosting lists the parameters in its own order, formats their texts itself and adds
// the host's bypass switch (the port designated lv2:enabled) beside the plug-in's own Bypass.
TEST (Lv2Host, TidewaterShowsTheSameParametersAsItsVst3Build)
{
    const auto vst3 = parametersOf (VEK_BUNDLE_PATH), lv2 = parametersOf (VEK_LV2_BUNDLE_PATH);
    ASSERT_TRUE (lv2.isArray()) << lv2.toString();
    ASSERT_EQ (vst3.size(), 9);
    ASSERT_EQ (lv2.size(), vst3.size() + 1);

    std::map<juce::String, double> lv2Defaults;
    int hostBypasses = 0;
    for (int i = 0; i < lv2.size(); ++i)
    {
        if ((bool) lv2[i]["isBypass"])
            ++hostBypasses;
        else
            lv2Defaults[lv2[i]["name"].toString()] = (double) lv2[i]["defaultNormalised"];
    }
    EXPECT_EQ (hostBypasses, 1);
    ASSERT_EQ (lv2Defaults.size(), (size_t) vst3.size());
    for (int i = 0; i < vst3.size(); ++i)
    {
        const auto name = vst3[i]["name"].toString();
        ASSERT_EQ (lv2Defaults.count (name), 1u) << name;
        EXPECT_NEAR (lv2Defaults[name], (double) vst3[i]["defaultNormalised"], 1e-6) << name;
    }
}

// With its defaults the LV2 build renders bit for bit what the VST3 build renders. JUCE's LV2
// hosting hands set values to the plug-in with the first block rather than before it is prepared,
// so with settings the two differ while the parameters glide there from their defaults (15 ms) and
// the detectors settle, and are bit-identical from then on (checked from the second second on).
TEST (Lv2Host, TidewaterRendersBitIdenticallyToItsVst3Build)
{
    const juce::TemporaryFile input (".wav"), fromVst3 (".wav"), fromLv2 (".wav");
    const int frames = 3 * 48000;
    {
        juce::AudioBuffer<float> material (2, frames);
        juce::Random random (5);
        for (int i = 0; i < frames; ++i)
        {
            const float burst = (i / 6000) % 2 == 0 ? 0.8f * (random.nextFloat() - 0.5f) : 0.0f;
            material.setSample (0, i, 0.5f * std::sin (0.0157f * (float) i) + burst);
            material.setSample (1, i, 0.4f * std::sin (0.37f * (float) i) - burst);
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (input.getFile().createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (material, 0, frames);
    }

    const juce::StringArray settings { "--set", "Low Range=-12", "--set", "High Range=9", "--set", "Threshold=-36", "--set", "Q=2.5" };
    for (const auto& [setting, identicalFrom] : { std::pair { juce::StringArray(), 0 }, std::pair { settings, 48000 } })
    {
        for (const auto& [bundle, output] : { std::pair { VEK_BUNDLE_PATH, &fromVst3 }, std::pair { VEK_LV2_BUNDLE_PATH, &fromLv2 } })
        {
            juce::StringArray arguments { "render", bundle, input.getFile().getFullPathName(), output->getFile().getFullPathName(), "--block", "256" };
            arguments.addArray (setting);
            const auto run = runHost (arguments);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            EXPECT_EQ (juce::JSON::parse (run.output)["product"].toString(), "Vek Tidewater") << bundle;
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> vst3 (wav.createReaderFor (fromVst3.getFile().createInputStream().release(), true));
        std::unique_ptr<juce::AudioFormatReader> lv2 (wav.createReaderFor (fromLv2.getFile().createInputStream().release(), true));
        ASSERT_TRUE (vst3 != nullptr && lv2 != nullptr);
        ASSERT_EQ (lv2->lengthInSamples, frames);
        juce::AudioBuffer<float> a (2, frames), b (2, frames);
        vst3->read (&a, 0, frames, 0, true, true);
        lv2->read (&b, 0, frames, 0, true, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = identicalFrom; i < frames; ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << setting.joinIntoString (" ") << ", channel " << channel << ", frame " << i;
    }
}
