#include "support/HostProcess.h"
#include "tools/HostSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
struct ScratchFolder
{
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vek-tour", {});
    ~ScratchFolder() { folder.deleteRecursively(); }
    const juce::File& getFile() const { return folder; }
};
} // namespace

// The tour snapshots one editor after another in one process: every wait must run the editors'
// timers, not only the first (JUCE's own dispatch loop cannot be run again once stopped).
TEST (HostMessageLoop, RunsTimersOnEveryCall)
{
    struct TickCounter : juce::Timer
    {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    };
    for (int call = 0; call < 3; ++call)
    {
        TickCounter counter;
        counter.startTimer (10);
        runMessageLoop (300);
        EXPECT_GE (counter.ticks, 5) << "call " << call; // about 30 at 10 ms
    }
}

// vek-host tour on one product of each family: the page refers to the files it wrote, and each of
// them is a picture or a sound a browser can open.
TEST (Tour, PageRefersToEveryPictureAndSoundItWrote)
{
    const ScratchFolder folder;
    const auto run = runHost ({ "tour", folder.getFile().getFullPathName(), "--products", "17,23,35,60" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const char* product : { "Vek Tidewater", "Vek Keepsake", "Vek Cathedral", "Vek Chapel" })
        EXPECT_TRUE (run.output.contains ("tour: ") && run.output.contains (product)) << product;

    const auto page = folder.getFile().getChildFile ("index.html").loadFileAsString();
    ASSERT_TRUE (page.startsWith ("<!DOCTYPE html>"));
    EXPECT_FALSE (page.contains ("http://") || page.contains ("https://")) << "the page must work offline";

    juce::StringArray sources;
    for (auto rest = page; rest.contains ("src=\"");)
    {
        rest = rest.fromFirstOccurrenceOf ("src=\"", false, false);
        sources.addIfNotAlreadyThere (rest.upToFirstOccurrenceOf ("\"", false, false));
    }
    // Four pictures, the dry programme, four default renders and three characterful ones.
    EXPECT_EQ (sources.size(), 12) << sources.joinIntoString (" ");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& source : sources)
    {
        const auto file = folder.getFile().getChildFile (source);
        ASSERT_TRUE (file.existsAsFile()) << source;
        if (source.endsWith (".png"))
        {
            juce::FileInputStream stream (file);
            EXPECT_EQ (juce::PNGImageFormat().decodeImage (stream).getWidth(), 1100) << source;
            continue;
        }
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << source;
        EXPECT_EQ (reader->numChannels, 2u) << source;
        EXPECT_GT (reader->lengthInSamples, 48000) << source;
    }
}
