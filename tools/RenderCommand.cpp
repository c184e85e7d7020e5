#include "CabinetOption.h"
#include "CommandLine.h"
#include "Commands.h"
#include "HostParameters.h"
#include "PluginLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// vek-host render: processes an audio file through the plug-in as a DAW's offline bounce does.
namespace
{
constexpr const char* usage = "usage: vek-host render <bundle> <in.wav> <out.wav> [--set <parameter name>=<value>]... [--block N] [--bypass-at SECONDS] [--ir <response.wav>]";

// Gives the plug-in the file's channel layout (mono or stereo on both sides).
bool matchChannels (juce::AudioPluginInstance& plugin, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return plugin.setBusesLayout (layout);
}

double toDb (float peak) { return 20.0 * std::log10 (std::max (peak, 1.0e-12f)); }
} // namespace

int runRender (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "--block", "--bypass-at", "--ir" });
    if (line.error.isNotEmpty())
        return fail (line.error + "; " + usage);
    if (line.positional.size() != 3)
        return fail (usage);

    const int blockSize = line.options.getValue ("--block", "512").getIntValue();
    if (blockSize < 1 || blockSize > 65536)
        return fail ("--block must be between 1 and 65536");
    const bool bypassLater = line.options.containsKey ("--bypass-at");
    const double bypassSeconds = line.options.getValue ("--bypass-at", "0").getDoubleValue();
    if (bypassLater && ! (bypassSeconds >= 0.0))
        return fail ("--bypass-at must be a time in seconds");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (line.positional[1]);
    const auto outputFile = cwd.getChildFile (line.positional[2]);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));
    if (reader == nullptr)
        return fail ("cannot read audio from " + line.positional[1]);
    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return fail ("only mono and stereo files can be rendered");
    auto* outputFormat = formats.findFormatForFileExtension (outputFile.getFileExtension());
    if (outputFormat == nullptr)
        return fail ("unknown output format: " + line.positional[2]);

    juce::String error;
    auto loaded = loadPlugin (line.positional[0], reader->sampleRate, blockSize, error);
    if (loaded.instance == nullptr)
        return fail (error);
    auto& plugin = *loaded.instance;
    if (! matchChannels (plugin, channels))
        return fail ("the plug-in refuses " + juce::String (channels) + "-channel audio");
    if (! applySettings (plugin, line.settings, error))
        return fail (error);
    if (line.options.containsKey ("--ir") && ! loadCabinetThroughState (plugin, line.options["--ir"], reader->sampleRate, error))
        return fail (error);

    plugin.prepareToPlay (reader->sampleRate, blockSize);

    juce::TemporaryFile temporary (outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (auto stream = temporary.getFile().createOutputStream())
        writer.reset (outputFormat->createWriterFor (stream.release(), reader->sampleRate, (unsigned int) channels, (int) reader->bitsPerSample, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + line.positional[2]);

    const auto totalFrames = reader->lengthInSamples;
    const auto bypassFrame = bypassLater ? (juce::int64) std::llround (bypassSeconds * reader->sampleRate) : -1;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    float inputPeak = 0.0f, outputPeak = 0.0f;

    for (juce::int64 position = 0; position < totalFrames;)
    {
        if (position == bypassFrame)
            plugin.getBypassParameter()->setValueNotifyingHost (1.0f);

        // Blocks end at the bypass frame so that the switch takes effect exactly there.
        auto frames = std::min<juce::int64> (blockSize, totalFrames - position);
        if (bypassFrame > position)
            frames = std::min (frames, bypassFrame - position);

        buffer.setSize (channels, (int) frames, false, false, true);
        if (! reader->read (&buffer, 0, (int) frames, position, true, channels > 1))
            return fail ("reading " + line.positional[1] + " failed");
        inputPeak = std::max (inputPeak, buffer.getMagnitude (0, (int) frames));

        midi.clear();
        plugin.processBlock (buffer, midi);
        outputPeak = std::max (outputPeak, buffer.getMagnitude (0, (int) frames));

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, (int) frames))
            return fail ("writing " + line.positional[2] + " failed");
        position += frames;
    }

    const int latency = plugin.getLatencySamples();
    plugin.releaseResources();
    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace " + line.positional[2]);

    auto* summary = new juce::DynamicObject();
    summary->setProperty ("frames", totalFrames);
    summary->setProperty ("sampleRate", reader->sampleRate);
    summary->setProperty ("channels", channels);
    summary->setProperty ("inputPeak", inputPeak);
    summary->setProperty ("outputPeak", outputPeak);
    summary->setProperty ("inputPeakDb", toDb (inputPeak));
    summary->setProperty ("outputPeakDb", toDb (outputPeak));
    summary->setProperty ("latencySamples", latency);
    std::cout << juce::JSON::toString (juce::var (summary)) << std::endl;
    return 0;
}
