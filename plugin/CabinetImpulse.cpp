/*
 * Moves Boxwood's cabinet response between audio files, the engine and the host state.
 * readImpulseFile and resampleImpulse produce at most maxTaps linearly interpolated samples at the
 * processing rate. writeAttributes and addToStateBlob store the samples as base64 with a name and
 * a rate. decodeSamples and restoredRate read them back under the same magnitude and length
 * limits, so a response accepted from a file also passes on restore.
 */
#include "CabinetImpulse.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace cabinet
{
std::vector<float> resampleImpulse (const std::vector<float>& source, double sourceRate, double targetRate)
{
    const int n = (int) source.size();
    // The length scales with the rate ratio and is truncated: 1000 samples from 44100 to 48000 Hz
    // give 1088.
    const double wanted = std::trunc ((double) n * targetRate / sourceRate);
    const int count = (int) std::min<double> (maxTaps, std::max (1.0, wanted));
    std::vector<float> out ((std::size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // Output sample i sits at source position i * sourceRate / targetRate. From 44100 to 48000
        // Hz, i = 1 lands at 0.91875, between source samples 0 and 1 with frac 0.91875.
        const double pos = (double) i * sourceRate / targetRate;
        const double whole = std::floor (pos);
        // A position past the last source sample holds that sample, and k1 is clamped the same
        // way.
        const int k = std::min ((int) whole, n - 1);
        const int k1 = std::min (k + 1, n - 1);
        const auto frac = static_cast<float> (pos - whole);
        out[(std::size_t) i] = frac * (source[(std::size_t) k1] - source[(std::size_t) k]) + source[(std::size_t) k];
    }
    return out;
}

std::optional<std::vector<float>> readImpulseFile (const juce::File& file, double sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The negated comparison also rejects a NaN sample rate.
    if (reader == nullptr || ! (reader->sampleRate > 0.0))
        return {};

    // A longer file gives only its first fileSampleLimit samples, and a file with more than two
    // channels gives only its first two.
    const int n = (int) std::min<juce::int64> (reader->lengthInSamples, fileSampleLimit);
    const int channels = (int) std::min (reader->numChannels, 2u);
    if (n < 1 || channels < 1)
        return {};
    juce::AudioBuffer<float> buffer (channels, n);
    if (! reader->read (buffer.getArrayOfWritePointers(), channels, 0, n))
        return {};

    const double fileRate = reader->sampleRate;
    const double wanted = std::trunc ((double) n * sampleRate / fileRate);
    // This also refuses a NaN ratio and a file too short to give one sample at the target rate.
    if (! (wanted >= 1.0))
        return {};
    // A longer response keeps only its first maxTaps samples at the target rate.
    const int count = (int) std::min<double> (maxTaps, wanted);

    // Mono mix-down and linear resampling in one pass.
    std::vector<float> out ((std::size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const double pos = (double) i * fileRate / sampleRate;
        const int k = std::min ((int) pos, n - 1);
        const int k1 = k < n - 1 ? k + 1 : n - 1;
        const auto frac = static_cast<float> (pos - k);
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += buffer.getSample (c, k) * (1.0f - frac) + buffer.getSample (c, k1) * frac;
        // The channels are averaged, so a stereo file is not louder than its mono mix.
        const float value = sum / (float) channels;
        // A non-finite interpolated value becomes 0 here; it does not refuse the file.
        out[(std::size_t) i] = std::isfinite (value) ? value : 0.0f;
    }

    // A response the state restore would refuse is refused here, so every loaded cabinet survives
    // saving and reopening the host session.
    for (const float value : out)
        if (std::abs (value) > maxMagnitude)
            return {};
    return out;
}

void writeAttributes (juce::ValueTree& state, const std::vector<float>& samples, const juce::String& name, double rate)
{
    juce::MemoryOutputStream bytes;
    for (const float value : samples)
        bytes.writeFloat (value); // little-endian on every platform
    // toBase64Encoding puts the byte count and a dot before the data, which is the form
    // decodeSamples parses.
    state.setProperty ("cabinetIR", bytes.getMemoryBlock().toBase64Encoding(), nullptr);
    state.setProperty ("cabinetName", name, nullptr);
    state.setProperty ("cabinetRate", rate, nullptr);
}

bool addToStateBlob (juce::MemoryBlock& blob, const std::vector<float>& samples, const juce::String& name, double rate)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    // On every false return the blob is left as it was; it is reset only after the XML has parsed
    // and been identified as ProductId 53's.
    if (xml == nullptr || ! xml->hasTagName ("VekState") || xml->getIntAttribute ("product") != 53)
        return false;
    auto tree = juce::ValueTree::fromXml (*xml);
    writeAttributes (tree, samples, name, rate);
    const auto withCabinet = tree.createXml();
    blob.reset();
    juce::AudioProcessor::copyXmlToBinary (*withCabinet, blob);
    return true;
}

std::optional<std::vector<float>> decodeSamples (const juce::String& encoded)
{
    // The byte count before the dot is checked before decoding, which would allocate whatever it
    // declares.
    const auto declared = encoded.upToFirstOccurrenceOf (".", false, false);
    // Four digits cover the largest valid size, 8192 bytes.
    if (declared.isEmpty() || declared.length() > 4 || ! declared.containsOnly ("0123456789") || ! encoded.containsChar ('.'))
        return {};
    const int size = declared.getIntValue();
    // 4 to 8192 bytes in whole floats means 1 to 2048 samples.
    if (size < 4 || size > maxTaps * 4 || size % 4 != 0)
        return {};

    juce::MemoryBlock bytes;
    // The decoded length must match the declared count exactly.
    if (! bytes.fromBase64Encoding (encoded) || (int) bytes.getSize() != size)
        return {};

    std::vector<float> samples ((std::size_t) size / 4);
    juce::MemoryInputStream in (bytes, false);
    for (auto& value : samples)
    {
        value = in.readFloat();
        // One bad sample refuses the whole response; nothing is partly returned.
        if (! std::isfinite (value) || std::abs (value) > maxMagnitude)
            return {};
    }
    return samples;
}

double restoredRate (const juce::ValueTree& state, double currentRate)
{
    const double stored = state.getProperty ("cabinetRate", currentRate);
    // A stored 1e6 comes back as 384000, and a missing property falls back to currentRate.
    return juce::jlimit (8000.0, 384000.0, std::isfinite (stored) ? stored : currentRate);
}
} // namespace cabinet
