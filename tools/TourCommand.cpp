/*
 * Builds a tour folder: the demonstration programme, per-product WAVs and editor pictures, and an
 * index.html from tourPage. runTour picks the products, writes programme.wav once and calls
 * tourProduct for each. tourProduct renders a default Processor, and a second fresh one with the
 * product's characterful setting when it has one. It then fills a TourEntry with file names,
 * spectra, the per-block reduction track, and level, latency and speed figures. render is where
 * audio passes through processBlock, and every call prepares the processor itself; any failing
 * product stops the tour before the page is written.
 */
#include "AverageSpectrum.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DemoProgramme.h"
#include "HostParameters.h"
#include "HostSupport.h"
#include "NoteInput.h"
#include "RenderSupport.h"
#include "SampleWriting.h"
#include "TourPage.h"
#include "TourSettings.h"
#include "plugin/Processor.h"

#include <chrono>
#include <cstdio>

// vek-host tour: plays every product (or a chosen few) through the Processor's processBlock, as
// render --product does, and writes a page to see and hear them: per product the processed
// sound, the editor after the programme, spectra, gain reduction and figures.
namespace
{
constexpr const char* usage = "usage: vek-host tour <folder> [--products <id>,<id>,...]";
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double programmeSeconds = 4.0;
constexpr double phraseReleaseSeconds = 2.0;
constexpr int spectrumPoints = 160;
constexpr int pictureWidth = 1100;

// What one pass through a processor yields: the processed audio, input and output levels, one
// reduction reading per block, latency and speed.
struct Render
{
    juce::AudioBuffer<float> output;
    Level input, outputLevel;
    std::vector<float> reduction;
    int latencySamples = 0;
    double realTimeFactor = 0.0;
};

// Runs input (silence for instruments) and notes through a prepared processor in blocks.
Render render (Processor& processor, const juce::AudioBuffer<float>& input, const juce::MidiMessageSequence& notes)
{
    Render result;
    result.output.makeCopyOf (input);
    // Prepared here, so callers need not prepare the processor and every render begins with
    // prepareToPlay.
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    int nextNote = 0;
    std::chrono::steady_clock::duration processing {};
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 100000 samples give 195 full blocks and one of 160.
        const int frames = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (input.getNumChannels(), frames, false, false, true);
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input, channel, start, frames);
        collectMidi (notes, nextNote, start, frames, sampleRate, midi);

        // Only processBlock is timed, not the copying and MIDI slicing around it.
        const auto started = std::chrono::steady_clock::now();
        processor.processBlock (block, midi);
        processing += std::chrono::steady_clock::now() - started;

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            result.output.copyFrom (channel, start, block, channel, 0, frames);
        // The meter is read once per block, so reduction holds one value per blockSize frames.
        result.reduction.push_back (processor.reductionMeter.load());
    }
    result.input.add (input, 0, input.getNumSamples());
    result.outputLevel.add (result.output, 0, input.getNumSamples());
    result.latencySamples = processor.getLatencySamples();
    const double seconds = std::chrono::duration<double> (processing).count();
    // Audio seconds over processing seconds: 4 s of audio processed in 0.02 s gives 200x; a zero
    // measured time leaves 0.
    result.realTimeFactor = seconds > 0.0 ? input.getNumSamples() / sampleRate / seconds : 0.0;
    return result;
}

bool writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    juce::WavAudioFormat wav;
    // Writing into a temporary file and moving it over the target only at the end leaves no
    // half-written WAV at the target when a step fails.
    juce::TemporaryFile temporary (file);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (auto stream = temporary.getFile().createOutputStream())
        writer.reset (wav.createWriterFor (stream.release(), sampleRate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    if (writer == nullptr || ! writeSamples (*writer, audio, audio.getNumSamples()))
        return false;
    // Destroying the writer finishes and closes the temporary file before it replaces the target.
    writer.reset();
    return temporary.overwriteTargetFileWithTemporary();
}

// "17-Tidewater", "30-Grit-Mill": the start of every file of a product.
juce::String fileStem (int productId, const char* name)
{
    return juce::String (productId) + "-" + juce::String (name).replaceCharacter (' ', '-');
}

// After trimming, each comma-separated id must be digits from 2 to 62. An empty token, as in
// "3,,4", fails the whole list; duplicates are kept in order, and a list that yields no ids
// returns false.
bool parseProducts (const juce::String& text, std::vector<int>& products)
{
    for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
    {
        const int id = token.trim().getIntValue();
        if (token.trim().isEmpty() || ! token.trim().containsOnly ("0123456789") || id < 2 || id > 62)
            return false;
        products.push_back (id);
    }
    return ! products.empty();
}

// Plays one product, writes its sound and picture into folder and returns what the page shows.
bool tourProduct (int productId, const juce::AudioBuffer<float>& programme, const juce::File& folder, TourEntry& entry, juce::String& error)
{
    const auto descriptor = veksuite::buildDescriptor (productId);
    const auto stem = fileStem (productId, descriptor.name);
    entry.productId = productId;
    entry.description = descriptor.description;
    entry.accent = descriptor.accent;
    entry.setting = characterfulSetting (productId);
    // Duration of one reduction reading, which the page uses to label the time axis of its plot.
    entry.blockSeconds = blockSize / sampleRate;

    juce::MidiMessageSequence notes;
    juce::AudioBuffer<float> input;
    auto defaults = std::make_unique<Processor> (productId);
    entry.name = defaults->getName();
    entry.instrument = defaults->acceptsMidi();
    // Instruments get silent stereo input long enough for the phrase plus the release tail: a
    // phrase ending at 3 s gives 5 s, or 240000 frames.
    if (entry.instrument)
    {
        if (! parseNoteList (tourPhrase (productId), notes, error))
            return false;
        input.setSize (2, (int) std::lround ((notes.getEndTime() + phraseReleaseSeconds) * sampleRate));
        input.clear();
    }
    else
    {
        input.makeCopyOf (programme);
        // Only effects get a dry file, so the page offers a Dry player for them alone.
        entry.dry = "programme.wav";
    }

    const auto plain = render (*defaults, input, notes);
    entry.defaults = stem + ".wav";
    // The comma expression sets error and returns false in one statement.
    if (! writeWav (plain.output, folder.getChildFile (entry.defaults)))
        return (error = "cannot write " + entry.defaults), false;

    // The picture and the figures come from the characterful setting where the product has one.
    auto* shown = defaults.get();
    const Render* measured = &plain;
    std::unique_ptr<Processor> characterful;
    Render setting;
    if (! entry.setting.isEmpty())
    {
        // A separate fresh Processor keeps the setting from touching the defaults render.
        characterful = std::make_unique<Processor> (productId);
        if (! applySettings (*characterful, entry.setting, error))
            return false;
        setting = render (*characterful, input, notes);
        entry.characterful = stem + "-setting.wav";
        if (! writeWav (setting.output, folder.getChildFile (entry.characterful)))
            return (error = "cannot write " + entry.characterful), false;
        // shown and measured now point at the setting's processor and render; without a setting
        // they stay on the defaults.
        shown = characterful.get();
        measured = &setting;
    }

    entry.picture = stem + ".png";
    if (! writePng (snapshotEditor (*shown, pictureWidth), folder.getChildFile (entry.picture)))
        return (error = "cannot write " + entry.picture), false;

    // Taken from input itself, which is silence for instruments.
    entry.inputSpectrum = averageSpectrumDb (input, sampleRate, spectrumPoints);
    entry.outputSpectrum = averageSpectrumDb (measured->output, sampleRate, spectrumPoints);
    entry.reduction = measured->reduction;
    entry.inputPeakDb = toDb (measured->input.peak);
    entry.inputRmsDb = toDb (measured->input.rms());
    entry.outputPeakDb = toDb (measured->outputLevel.peak);
    entry.outputRmsDb = toDb (measured->outputLevel.rms());
    entry.latencySamples = measured->latencySamples;
    entry.realTimeFactor = measured->realTimeFactor;
    return true;
}

juce::String tableRow (const TourEntry& entry)
{
    // Columns line up under the header runTour prints; snprintf truncates any row longer than 159
    // characters.
    char row[160];
    std::snprintf (row, sizeof (row), "%3d  %-16s %8.1f %8.1f %8d %10.0fx", entry.productId, entry.name.toRawUTF8(), entry.outputPeakDb, entry.outputRmsDb,
                   entry.latencySamples, entry.realTimeFactor);
    return row;
}
} // namespace

int runTour (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "--products" });
    if (line.error.isNotEmpty() || line.positional.size() != 1 || ! line.settings.isEmpty())
        return fail (usage);
    std::vector<int> products;
    // Without --products every id from 2 to 62 is toured.
    if (! line.options.containsKey ("--products"))
        for (int id = 2; id <= 62; ++id)
            products.push_back (id);
    else if (! parseProducts (line.options["--products"], products))
        return fail ("--products must list ProductIds from 2 to 62, separated by commas");

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (line.positional[0]);
    if (! folder.createDirectory())
        return fail ("cannot create " + line.positional[0]);

    // One programme is the input of every effect and their shared dry file.
    const auto programme = makeDemoProgramme (sampleRate, programmeSeconds);
    if (! writeWav (programme, folder.getChildFile ("programme.wav")))
        return fail ("cannot write programme.wav");

    std::vector<TourEntry> entries;
    for (const int productId : products)
    {
        TourEntry entry;
        juce::String error;
        // The first failing product ends the command, so no index.html is written.
        if (! tourProduct (productId, programme, folder, entry, error))
            return fail (juce::String (productId) + ": " + error);
        std::cout << "tour: " << tableRow (entry) << std::endl;
        entries.push_back (std::move (entry));
    }

    // Going through a temporary file means a failed write leaves any earlier index.html in place.
    juce::TemporaryFile page (folder.getChildFile ("index.html"));
    if (! page.getFile().replaceWithText (tourPage (entries)) || ! page.overwriteTargetFileWithTemporary())
        return fail ("cannot write index.html");

    std::cout << "\n id  product          peak dB   RMS dB  latency  real time\n";
    for (const auto& entry : entries)
        std::cout << tableRow (entry) << "\n";
    // referencedFiles drops duplicates, so programme.wav, named by every effect, counts once.
    std::cout << entries.size() << " products, " << referencedFiles (entries).size() << " files and index.html in " << folder.getFullPathName() << std::endl;
    return 0;
}
