/*
 * Completes the preset file dialogs. launchFileChooser opens an asynchronous chooser held in the
 * caller's pointer. Its result passes through makeChoiceCompletion's guard on the editor to
 * completeFileChoice, which either saves the processor's state or loads a chosen preset and checks
 * it. Every failure is reported through presentWarning, which tests can replace with their own
 * presenter.
 */
#include "FileFlows.h"
#include "StateText.h"

#include "Processor.h"

namespace
{
void showWarningBox (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

WarningPresenter presentWarning = showWarningBox;

void savePresetFile (Processor& processor, const juce::File& chosen)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The chosen name gets the .vekpreset extension, which replaces any other extension.
    if (! chosen.withFileExtension ("vekpreset").replaceWithData (blob.getData(), blob.getSize()))
        presentWarning ("Save failed", "Cannot write this preset.");
}

void loadPresetFile (Processor& processor, const juce::File& chosen)
{
    // A file far larger than any preset is refused unread; one that cannot be read is ignored.
    juce::MemoryBlock blob;
    // Above statetext::maxTextBytes plus 9 bytes the file is not read: blob stays empty and still
    // goes through the checks below. A file of allowed size that cannot be read returns with no
    // warning.
    const bool oversized = chosen.getSize() > (juce::int64) statetext::maxTextBytes + 9;
    if (! oversized && ! chosen.loadFileAsData (blob))
        return;

    const auto size = static_cast<int> (blob.getSize());
    const auto xml = Processor::readStateXml (blob.getData(), size);
    // A preset without a product counts as ProductId 0's.
    const bool ofThisProduct = xml != nullptr && processor.isStateOfThisProduct (*xml) && (xml->hasAttribute ("product") || processor.productId == 0);
    // applyState runs only after the product check passes, and either failure gives the same
    // warning.
    if (! ofThisProduct || ! processor.applyState (blob.getData(), size))
        presentWarning ("Wrong preset", "Choose a preset for this Vek product.");
}
} // namespace

WarningPresenter substituteWarningPresenter (WarningPresenter presenter)
{
    const auto previous = presentWarning;
    // Null puts back the default message box, so presentWarning is never null.
    presentWarning = presenter != nullptr ? presenter : showWarningBox;
    return previous;
}

void completeFileChoice (Processor& processor, const juce::File& chosen, PresetFileMode mode)
{
    // A cancelled dialog gives the default File, and nothing happens.
    if (chosen == juce::File())
        return;

    switch (mode)
    {
        case PresetFileMode::savePreset: savePresetFile (processor, chosen); break;
        case PresetFileMode::loadPreset: loadPresetFile (processor, chosen); break;
    }
}

std::function<void (const juce::File&)> makeChoiceCompletion (juce::AudioProcessorEditor& editor, PresetFileMode mode)
{
    // The SafePointer turns null if the editor is deleted before the dialog finishes, and the
    // result is then dropped.
    return [safeEditor = juce::Component::SafePointer<juce::AudioProcessorEditor> (&editor), mode] (const juce::File& chosen) {
        if (safeEditor != nullptr)
            completeFileChoice (static_cast<Processor&> (safeEditor->processor), chosen, mode);
    };
}

void launchFileChooser (juce::AudioProcessorEditor& editor, std::unique_ptr<juce::FileChooser>& chooser, PresetFileMode mode)
{
    const bool saving = mode == PresetFileMode::savePreset;
    // Holding the chooser in the caller's pointer keeps it alive until the asynchronous callback
    // runs.
    chooser = std::make_unique<juce::FileChooser> (saving ? "Save Vek preset" : "Load Vek preset",
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                   "*.vekpreset",
                                                   true);
    // Save mode asks before it overwrites an existing file.
    const int flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (flags, [completion = makeChoiceCompletion (editor, mode)] (const juce::FileChooser& finished) {
        completion (finished.getResult());
    });
}
