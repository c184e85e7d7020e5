/*
 * Drives one render from start to finish: it parses the request, builds the product, and decides
 * from its input buses whether it is an instrument. It then opens a file or note source, sets
 * channels, parameters and an optional cabinet, and checks for bypass. Finally it prepares the
 * product and streams blocks through processBlock into a temporary output file. Input and output
 * peak and RMS, plus the time spent in processBlock, are gathered per block and printed as JSON
 * once the file has replaced its target.
 */
#include "CabinetOption.h"
#include "Commands.h"
#include "HostParameters.h"
#include "NoteInput.h"
#include "PluginLoader.h"
#include "RenderOptions.h"
#include "RenderSupport.h"
#include "SampleWriting.h"
#include "plugin/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>

// vek-host render: processes an audio file through a product as a DAW's offline bounce does, or
// plays an instrument from MIDI. The product is a built bundle loaded as a host loads it (VST3 or
// LV2), or the Processor of any ProductId from the plug-in's shared code; both run through the
// same processBlock path.
namespace
{
// Instruments render stereo 24-bit at 48 kHz, and bundles are instantiated at this rate whatever
// the input's rate; prepareToPlay later uses the input's rate.
constexpr double instrumentSampleRate = 48000.0;
constexpr int instrumentChannels = 2;
constexpr int instrumentBits = 24;
constexpr double instrumentReleaseSeconds = 2.0; // rendered after the last note when --seconds is not given

// Where the audio comes from: a file for effects, silence plus notes for instruments.
struct RenderInput
{
    // Null for instruments; the render loop then feeds silence.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::MidiMessageSequence notes;
    double sampleRate = instrumentSampleRate;
    int channels = instrumentChannels;
    int bitsPerSample = instrumentBits; // 32 with float data
    // The render length: the file's length, or the duration derived from the notes for
    // instruments.
    juce::int64 frames = 0;
};

// The product a render runs: a loaded bundle (whose format outlives its instance), or the
// Processor of a ProductId.
struct RenderProduct
{
    LoadedPlugin loaded;
    std::unique_ptr<Processor> processor;

    // The Processor when one was built, otherwise the loaded instance, which is null when loading
    // failed.
    juce::AudioProcessor* get() const
    {
        if (processor != nullptr)
            return processor.get();
        return loaded.instance.get();
    }
};

// In createProduct only loadPlugin can fill error; building a Processor from a ProductId reports
// nothing.
RenderProduct createProduct (const RenderRequest& request, juce::String& error)
{
    RenderProduct product;
    if (request.fromProduct())
        product.processor = std::make_unique<Processor> (request.productId);
    else
        product.loaded = loadPlugin (request.positional[0], instrumentSampleRate, request.blockSize, error);
    return product;
}

// Gives the product the channel count on its output and, for effects, the same on its input.
bool matchChannels (juce::AudioProcessor& product, int channels)
{
    // One channel asks for mono and any other count for stereo. A product without input buses gets
    // only the output, so instruments are matched too.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    if (product.getBusCount (true) > 0)
        layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return product.setBusesLayout (layout);
}

bool openInstrumentInput (const RenderRequest& request, RenderInput& input, juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const bool read = request.midiPath.isNotEmpty() ? readMidiFile (cwd.getChildFile (request.midiPath), input.notes, error)
                                                    : parseNoteList (request.noteList, input.notes, error);
    if (! read)
        return false;
    // Without --seconds the render runs two seconds past the last event: notes ending at 3.5 s
    // give 5.5 s, which is 264000 frames at 48 kHz.
    const double seconds = request.seconds > 0.0 ? request.seconds : input.notes.getEndTime() + instrumentReleaseSeconds;
    input.frames = (juce::int64) std::llround (seconds * input.sampleRate);
    return true;
}

bool openFileInput (const juce::String& path, RenderInput& input, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    input.reader.reset (formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (path)));
    if (input.reader == nullptr)
    {
        error = "cannot read audio from " + path;
        return false;
    }
    input.sampleRate = input.reader->sampleRate;
    input.channels = (int) input.reader->numChannels;
    // Float files are written back as 32-bit; integer files keep their bit depth.
    input.bitsPerSample = input.reader->usesFloatingPointData ? 32 : (int) input.reader->bitsPerSample;
    input.frames = input.reader->lengthInSamples;
    if (input.channels < 1 || input.channels > 2)
    {
        error = "only mono and stereo files can be rendered";
        return false;
    }
    return true;
}
} // namespace

int runRender (const juce::StringArray& arguments)
{
    RenderRequest request;
    juce::String error;
    if (! parseRenderRequest (arguments, request, error))
        return fail (error);
    if (request.positional.isEmpty() || (! request.fromProduct() && request.positional.size() < 2))
        return fail (renderUsage());

    const auto created = createProduct (request, error);
    auto* product = created.get();
    if (product == nullptr)
        return fail (error);
    // A product with no input bus is treated as an instrument, and that choice decides which files
    // and options are required.
    const bool instrument = product->getBusCount (true) == 0;

    // The files after the bundle: <in> <out> for effects, <out> for instruments.
    auto files = request.positional;
    // For bundles the first positional is the bundle itself, so it is dropped before the files are
    // counted.
    if (! request.fromProduct())
        files.remove (0);
    if (files.size() != (instrument ? 1 : 2))
        return fail (product->getName() + (instrument ? " is an instrument: give <out.wav> and --midi or --notes" : " is an effect: give <in.wav> <out.wav>")
                     + "; " + renderUsage());
    // Effects take no notes and no --seconds, and instruments need notes.
    if (instrument != request.hasNotes() || (! instrument && request.seconds > 0.0))
        return fail ("--midi, --notes and --seconds are for instruments, and an instrument needs --midi or --notes");

    RenderInput input;
    if (! (instrument ? openInstrumentInput (request, input, error) : openFileInput (files[0], input, error)))
        return fail (error);

    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (files.strings.getLast());
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* outputFormat = formats.findFormatForFileExtension (outputFile.getFileExtension());
    if (outputFormat == nullptr)
        return fail ("unknown output format: " + files.strings.getLast());

    // The bus layout, parameter values and cabinet are all set before prepareToPlay, so the
    // product prepares with its final configuration.
    if (! matchChannels (*product, input.channels))
        return fail (product->getName() + " refuses " + juce::String (input.channels) + "-channel audio");
    if (! applySettings (*product, request.settings, error))
        return fail (error);
    if (request.impulsePath.isNotEmpty() && ! loadCabinetThroughState (*product, request.impulsePath, input.sampleRate, error))
        return fail (error);
    if (request.bypassSeconds >= 0.0 && product->getBypassParameter() == nullptr)
        return fail (product->getName() + " shows the host no bypass parameter");
    product->prepareToPlay (input.sampleRate, request.blockSize);

    juce::TemporaryFile temporary (outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (auto stream = temporary.getFile().createOutputStream())
        writer.reset (outputFormat->createWriterFor (stream.release(), input.sampleRate, (unsigned int) input.channels, input.bitsPerSample, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + outputFile.getFullPathName());

    // -1 means no bypass; 1.5 s at 44.1 kHz switches at frame 66150.
    const auto bypassFrame = request.bypassSeconds >= 0.0 ? (juce::int64) std::llround (request.bypassSeconds * input.sampleRate) : -1;
    juce::AudioBuffer<float> buffer (input.channels, request.blockSize);
    juce::MidiBuffer midi;
    int nextNote = 0;
    Level inputLevel, outputLevel;
    std::chrono::steady_clock::duration processing {};

    for (juce::int64 position = 0; position < input.frames;)
    {
        if (position == bypassFrame)
            product->getBypassParameter()->setValueNotifyingHost (1.0f);

        // Blocks end at the bypass frame so that the switch takes effect exactly there.
        auto frames = std::min<juce::int64> (request.blockSize, input.frames - position);
        // With 512-frame blocks, the block at 66048 is cut to 102 frames, so the next one starts
        // exactly at 66150.
        if (bypassFrame > position)
            frames = std::min (frames, bypassFrame - position);

        buffer.setSize (input.channels, (int) frames, false, false, true);
        if (input.reader == nullptr)
            buffer.clear();
        else if (! input.reader->read (&buffer, 0, (int) frames, position, true, input.channels > 1))
            return fail ("reading " + files[0] + " failed");
        inputLevel.add (buffer, 0, (int) frames);
        // collectMidi receives the sequence, the cursor nextNote, the block's start frame, its
        // length and the rate, and fills midi for this block.
        collectMidi (input.notes, nextNote, position, (int) frames, input.sampleRate, midi);

        // Only processBlock is timed, so file reading and writing do not count toward the
        // real-time factor.
        const auto started = std::chrono::steady_clock::now();
        product->processBlock (buffer, midi);
        processing += std::chrono::steady_clock::now() - started;
        outputLevel.add (buffer, 0, (int) frames);

        if (! writeSamples (*writer, buffer, (int) frames))
            return fail ("writing " + outputFile.getFullPathName() + " failed");
        position += frames;
    }

    // Latency is read before releaseResources; the writer is then destroyed to flush the file
    // before it replaces the target.
    const int latency = product->getLatencySamples();
    product->releaseResources();
    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace " + outputFile.getFullPathName());

    const double processingSeconds = std::chrono::duration<double> (processing).count();
    auto* summary = new juce::DynamicObject();
    summary->setProperty ("product", product->getName());
    summary->setProperty ("frames", input.frames);
    summary->setProperty ("sampleRate", input.sampleRate);
    summary->setProperty ("channels", input.channels);
    summary->setProperty ("bitsPerSample", input.bitsPerSample);
    summary->setProperty ("latencySamples", latency);
    summary->setProperty ("inputPeak", inputLevel.peak);
    summary->setProperty ("outputPeak", outputLevel.peak);
    summary->setProperty ("inputPeakDb", toDb (inputLevel.peak));
    summary->setProperty ("outputPeakDb", toDb (outputLevel.peak));
    summary->setProperty ("inputRmsDb", toDb (inputLevel.rms()));
    summary->setProperty ("outputRmsDb", toDb (outputLevel.rms()));
    // Seconds of audio per second of processing: 10 s rendered with 0.5 s in processBlock gives
    // 20, and the factor is zero when no time was measured.
    summary->setProperty ("realTimeFactor", processingSeconds > 0.0 ? (double) input.frames / input.sampleRate / processingSeconds : 0.0);
    std::cout << juce::JSON::toString (juce::var (summary)) << std::endl;
    return 0;
}
