/*
 * Builds the product-specific processor from a ProductId: buses, MIDI and tail follow from the id,
 * and the parameters follow from the catalogue descriptor. The file buttons only launch the
 * editor's chooser. An impulse file read through loadImpulseResponseFile is swapped in under the
 * callback lock and handed to the engine after resampling.
 */
#include "Processor.h"

#include "CabinetImpulse.h"
#include "EngineFactory.h"
#include "FileFlows.h"
#include "ParameterLayout.h"
#include "editor/Editor.h"

namespace
{
// Ids above 54 are instruments: no input bus, MIDI accepted and a 10 s tail.
bool isInstrument (int productId) { return productId > 54; }
} // namespace

// Static because it runs in the base-class initialiser, before any member exists.
juce::AudioProcessor::BusesProperties Processor::busesFor (int productId)
{
    auto buses = BusesProperties();
    if (! isInstrument (productId))
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);
    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

Processor::Processor (int id)
    : juce::AudioProcessor (busesFor (id)),
      engine (createEngine (id)),
      productId (id),
      descriptor (veksuite::buildDescriptor (id)),
      parameters (*this, nullptr, "VekState", createParameterLayout (id)),
      cabinetName ("Original procedural cabinet")
{
    // These pointers are cached once so the audio thread reads values through the atomics without
    // lookups by id. Slots past descriptor.count stay null.
    for (int row = 0; row < descriptor.count; ++row)
        parameterValues[(size_t) row] = parameters.getRawParameterValue (descriptor.specs[row].id);
    bypassValue = parameters.getRawParameterValue (bypassParameterId);
}

Processor::~Processor() = default;

const juce::String Processor::getName() const
{
    return juce::String ("Vek ") + descriptor.name;
}

bool Processor::acceptsMidi() const
{
    return isInstrument (productId);
}

double Processor::getTailLengthSeconds() const
{
    // Ids 31 to 40 are tested first and get 30 s.
    if (productId >= 31 && productId <= 40)
        return 30.0;
    return isInstrument (productId) ? 10.0 : 0.0;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::stereo() && output != juce::AudioChannelSet::mono())
        return false;
    if (isInstrument (productId))
        return true;
    // Effects need the input set to equal the output, so mono in with stereo out is refused.
    // Instruments only need a mono or stereo output.
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return parameters.getParameter (bypassParameterId);
}

void Processor::resetToDefaults()
{
    for (int row = 0; row < descriptor.count; ++row)
    {
        auto* parameter = parameters.getParameter (descriptor.specs[row].id);
        // One gesture per row, so the host sees each reset as its own edit. Bypass is not a row
        // and keeps its value.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

void Processor::savePreset (Editor& editor)
{
    launchFileChooser (editor, editor.fileChooser, PresetFileMode::savePreset);
}

void Processor::loadPreset (Editor& editor)
{
    launchFileChooser (editor, editor.fileChooser, PresetFileMode::loadPreset);
}

void Processor::loadImpulseResponse (Editor& editor)
{
    launchFileChooser (editor, editor.fileChooser, PresetFileMode::loadImpulseResponse);
}

bool Processor::loadImpulseResponseFile (const juce::File& file)
{
    // Any other product, or an unreadable file, returns false with the current impulse and name
    // untouched.
    if (productId != 53)
        return false;
    auto samples = cabinet::readImpulseFile (file, sampleRate);
    if (! samples.has_value())
        return false;
    installImpulse (std::move (*samples), sampleRate, file.getFileName());
    return true;
}

void Processor::installImpulse (std::vector<float> samples, double rate, const juce::String& name)
{
    // Suspending processing and holding the callback lock keeps processBlock from running while
    // the impulse and the engine's response change.
    suspendProcessing (true);
    const juce::ScopedLock lock (getCallbackLock());
    cabinetImpulse = std::move (samples);
    cabinetRate = rate;
    handImpulseToEngine();
    cabinetName = name;
    suspendProcessing (false);
}

void Processor::handImpulseToEngine()
{
    // The impulse is resampled from the rate it was read at to the current sampleRate. An empty
    // impulse leaves the engine as it was.
    if (productId == 53 && ! cabinetImpulse.empty())
        engine->setImpulseResponse (cabinet::resampleImpulse (cabinetImpulse, cabinetRate, sampleRate));
}
