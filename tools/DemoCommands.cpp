/*
 * Holds two commands beside the hosting ones. programme renders eight seconds of the synthesised
 * demonstration at 48 kHz into a 24-bit stereo WAV. activity builds a Processor directly, applies
 * any --set settings, and runs an audio file through it in 512-frame blocks. After each block it
 * reads the four bandMeters, then prints per band how often the band acted and its extremes.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "DemoProgramme.h"
#include "plugin/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

// The demonstration's helpers: writing the synthesised programme, and measuring how Tidewater's
// bands act on a file (run from the plug-in's shared code, which exposes the band meters that a
// VST3 host cannot see).

int runProgramme (const juce::StringArray& arguments)
{
    if (arguments.size() != 1)
        return fail ("usage: vek-host programme <out.wav>");
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
    const auto programme = makeDemoProgramme (48000.0, 8.0);

    juce::WavAudioFormat wav;
    // The WAV is written to a temporary file beside the target, so an existing file is replaced
    // only after every sample is written.
    juce::TemporaryFile temporary (file);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (auto stream = temporary.getFile().createOutputStream())
        writer.reset (wav.createWriterFor (stream.release(), 48000.0, 2, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (programme, 0, programme.getNumSamples()))
        return fail ("cannot write " + arguments[0]);
    // Destroying the writer flushes and closes the stream; the temporary must be complete before
    // it overwrites the target.
    writer.reset();
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + arguments[0]);
    return 0;
}

int runActivity (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, {});
    if (line.error.isNotEmpty() || line.positional.size() != 1)
        return fail ("usage: vek-host activity <in.wav> [--set <parameter name>=<value>]...");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (line.positional[0])));
    if (reader == nullptr)
        return fail ("cannot read audio from " + line.positional[0]);

    Processor processor (17);
    for (const auto& setting : line.settings)
    {
        // Splits at the last '=', so "Low Range=-12" sets Low Range to -12; when several
        // parameters share a name, the last one found wins.
        const auto name = setting.upToLastOccurrenceOf ("=", false, false).trim();
        juce::RangedAudioParameter* parameter = nullptr;
        for (auto* candidate : processor.getParameters())
            if (candidate->getName (1024) == name)
                parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate);
        if (parameter == nullptr)
            return fail ("unknown parameter: " + name);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.fromLastOccurrenceOf ("=", false, false).getFloatValue()));
    }

    constexpr int blockSize = 512;
    processor.prepareToPlay (reader->sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int blocks = 0;
    int activeBlocks[4] = {};
    float deepest[4] = {}, highest[4] = {};
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += blockSize)
    {
        const int frames = (int) std::min<juce::int64> (blockSize, reader->lengthInSamples - position);
        buffer.setSize (2, frames, false, false, true);
        reader->read (&buffer, 0, frames, position, true, true);
        processor.processBlock (buffer, midi);
        ++blocks;
        for (int band = 0; band < 4; ++band)
        {
            const float gain = processor.bandMeters[(size_t) band].load();
            // A block counts as active when its meter reads at least 0.1 dB either way. deepest
            // and highest start at zero, so a band that never cuts or boosts prints 0.
            activeBlocks[band] += std::abs (gain) >= 0.1f;
            deepest[band] = std::max (deepest[band], -gain);
            highest[band] = std::max (highest[band], gain);
        }
    }

    const char* names[] = { "Low", "Low Mid", "High Mid", "High" };
    for (int band = 0; band < 4; ++band)
    {
        const auto& rowSpec = processor.descriptor.specs[band];
        const float range = processor.parameters.getRawParameterValue (rowSpec.id)->load();
        // The percentage is over all blocks and guarded against an empty file: 75 active blocks
        // out of 750 prints 10.0%.
        std::cout << juce::String (names[band]).paddedRight (' ', 9) << " (range " << juce::String (range, 1) << " dB): acted "
                  << juce::String (100.0 * activeBlocks[band] / std::max (1, blocks), 1) << "% of the time, deepest cut "
                  << juce::String (deepest[band], 1) << " dB, largest boost " << juce::String (highest[band], 1) << " dB" << std::endl;
    }
    return 0;
}
