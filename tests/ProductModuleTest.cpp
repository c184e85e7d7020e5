/*
 * Checks the build's module table against the catalogue, and runs every built plug-in module
 * through the host process started by runHost. productModuleTable must name each catalogue product
 * exactly once, using its catalogue name. Each entry of builtModules must report, through the
 * host's info command, its name, vendor, version, category, bus shape, parameter count and a
 * unique id. It must then complete a render: effects process a short noise file, and instruments
 * play a single note.
 */
#include "ProductModules.h"
#include "catalogue/ProductDescriptor.h"
#include "support/HostProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

#include <gtest/gtest.h>

// The plug-in modules of the products: the build's table against the catalogue, and every module
// of this build as a VST3 host sees it.

TEST (ProductModules, TableNamesEveryProductOfTheCatalogueOnce)
{
    // A std::set refuses repeats, so insert(...).second is false for any product listed twice.
    std::set<int> ids;
    for (const auto& row : productModuleTable)
    {
        EXPECT_STREQ (row.name, veksuite::buildDescriptor (row.productId).name) << row.productId;
        EXPECT_TRUE (ids.insert (row.productId).second) << row.productId;
    }
    // With no repeats, 61 distinct ids running from 2 to 62 means each id in 2..62 appears exactly
    // once.
    EXPECT_EQ (ids.size(), 61u);
    EXPECT_EQ (*ids.begin(), 2);
    EXPECT_EQ (*ids.rbegin(), 62);
}

TEST (ProductModules, EachBuiltModuleHasItsOwnIdentityAndRenders)
{
    const juce::TemporaryFile input (".wav"), output (".wav");
    {
        // 0.1 s of stereo noise at 48 kHz (4800 frames) within ±0.25, seeded so every run writes
        // the same file.
        juce::AudioBuffer<float> noise (2, 4800);
        juce::Random random (3);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (input.getFile().createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }

    std::set<juce::String> uniqueIds;
    for (const auto& module : builtModules)
    {
        const auto descriptor = veksuite::buildDescriptor (module.productId);
        const char* subcategory = "";
        // The subcategory comes from this product's table row. If it is empty, the category stays
        // plain Instrument or Fx; otherwise it becomes, for example, Fx|<subcategory>.
        for (const auto& row : productModuleTable)
            if (row.productId == module.productId)
                subcategory = row.subcategory;
        const bool instrument = module.productId > 54;
        juce::String category (instrument ? "Instrument" : "Fx");
        if (*subcategory != 0)
            category << "|" << subcategory;

        const auto run = runHost ({ "info", module.bundle });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto info = juce::JSON::parse (run.output);
        EXPECT_EQ (info["name"].toString(), juce::String ("Vek ") + descriptor.name);
        EXPECT_EQ (info["vendor"].toString(), "Vek Audio");
        EXPECT_EQ (info["version"].toString(), "0.4.0");
        EXPECT_EQ (info["category"].toString(), category);
        EXPECT_EQ ((bool) info["isInstrument"], instrument);
        EXPECT_EQ ((bool) info["acceptsMidi"], instrument);
        EXPECT_EQ ((int) info["inputChannels"], instrument ? 0 : 2);
        EXPECT_EQ ((int) info["outputChannels"], 2);
        // The product's rows and Bypass; an instrument's VST3 wrapper adds the MIDI controllers of
        // its 16 channels as parameters ("MIDI CC <channel>|<controller>") after them.
        int productParameters = 0;
        for (const auto& parameter : *info["parameters"].getArray())
            productParameters += ! parameter["name"].toString().startsWith ("MIDI CC ");
        EXPECT_EQ (productParameters, descriptor.count + 1) << module.bundle;
        // Each module must report a uniqueId that no earlier module in the loop reported.
        EXPECT_TRUE (uniqueIds.insert (info["uniqueId"].toString()).second) << module.bundle;

        // Instruments take no input file: they render a C4 starting at 0 and lasting 0.2 s into
        // 0.5 s of output. Effects process the noise file written above.
        const auto render = instrument ? runHost ({ "render", module.bundle, output.getFile().getFullPathName(), "--notes", "C4@0:0.2", "--seconds", "0.5" })
                                       : runHost ({ "render", module.bundle, input.getFile().getFullPathName(), output.getFile().getFullPathName() });
        ASSERT_EQ (render.exitCode, 0) << render.output;
        EXPECT_EQ (juce::JSON::parse (render.output)["product"].toString(), juce::String ("Vek ") + descriptor.name);
    }
}
