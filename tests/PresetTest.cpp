/*
 * Tests preset files through the fixture's file-choice completion. Saving writes the processor's
 * state blob under a .vekpreset name. Loading restores it only for the same product, and each
 * failure shows up as one entry in the fixture's warnings. Each test drives a Processor against
 * the fixture's folder, then compares normalised parameter values, folder contents and the
 * recorded warnings. A completion made by makeChoiceCompletion is tied to an editor, so once that
 * editor is destroyed, calling it must leave files and warnings alone.
 */
#include "plugin/FileFlows.h"
#include "plugin/Processor.h"
#include "support/FileFlowFixture.h"

#include <gtest/gtest.h>

namespace
{
// Normalised values in getParameters() order, bypass included, so two processors of the same
// product compare element by element and a change in any single row fails the comparison.
std::vector<float> rawValues (Processor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

class Presets : public FileFlowFixture
{
protected:
    // Every row to the same normalised value, and bypass on.
    static void changeEverything (Processor& processor, float value)
    {
        // Turning bypass on as well lets a load test see that bypass travels with the preset
        // instead of staying at its default of 0.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter == processor.getBypassParameter() ? 1.0f : value);
    }
};
} // namespace

TEST_F (Presets, SavedFileIsTheStateBlobWithTheExtensionAddedOrReplaced)
{
    Processor processor (17);
    changeEverything (processor, 0.7f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // A name without an extension gets .vekpreset added, and other.txt has its .txt replaced, so
    // no .txt file is left behind.
    completeFileChoice (processor, folder.getChildFile ("mine"), PresetFileMode::savePreset);
    completeFileChoice (processor, folder.getChildFile ("other.txt"), PresetFileMode::savePreset);

    juce::MemoryBlock saved;
    ASSERT_TRUE (folder.getChildFile ("mine.vekpreset").loadFileAsData (saved));
    // The file equals the getStateInformation blob byte for byte, so a preset and the host state
    // share one format.
    EXPECT_EQ (saved, state);
    EXPECT_TRUE (folder.getChildFile ("other.vekpreset").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("other.txt").exists());
    EXPECT_TRUE (warnings.empty());
}

TEST_F (Presets, TidewaterPresetRestoresAllParametersAndBypass)
{
    Processor source (17);
    changeEverything (source, 0.8f);
    completeFileChoice (source, folder.getChildFile ("deep.vekpreset"), PresetFileMode::savePreset);

    Processor target (17);
    // Loading into a fresh processor of the same product must reproduce every row and bypass as
    // they were when saved.
    completeFileChoice (target, folder.getChildFile ("deep.vekpreset"), PresetFileMode::loadPreset);
    EXPECT_EQ (rawValues (target), rawValues (source));
    EXPECT_EQ (target.parameters.getRawParameterValue ("bypass")->load(), 1.0f);
    EXPECT_TRUE (warnings.empty());
}

TEST_F (Presets, ForeignEmptyTextAndProductlessFilesAreRefused)
{
    Processor mosaic (16);
    completeFileChoice (mosaic, folder.getChildFile ("mosaic.vekpreset"), PresetFileMode::savePreset);
    folder.getChildFile ("notes.vekpreset").replaceWithText ("hello, this is text");
    folder.getChildFile ("empty.vekpreset").create();

    // A state without a product attribute: accepted by the host path, refused as a preset.
    juce::MemoryBlock productless;
    // copyXmlToBinary gives the same blob form as the host state, so the missing product attribute
    // is the only thing separating this file from a valid preset.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<VekState><PARAM id=\"q\" value=\"2\"/></VekState>"), productless);
    folder.getChildFile ("productless.vekpreset").replaceWithData (productless.getData(), productless.getSize());

    Processor tidewater (17);
    changeEverything (tidewater, 0.3f);
    const auto before = rawValues (tidewater);
    // Four refusals in turn: another product's preset, plain text, an empty file and a state with
    // no product. Each must give exactly one warning and leave every value as it was set by
    // changeEverything with 0.3.
    for (const char* name : { "mosaic.vekpreset", "notes.vekpreset", "empty.vekpreset", "productless.vekpreset" })
    {
        warnings.clear();
        completeFileChoice (tidewater, folder.getChildFile (name), PresetFileMode::loadPreset);
        ASSERT_EQ (warnings.size(), 1u) << name;
        EXPECT_EQ (warnings[0].title, "Wrong preset");
        EXPECT_EQ (warnings[0].message, "Choose a preset for this Vek product.");
        EXPECT_EQ (rawValues (tidewater), before) << name;
    }

    // ProductId 0 reads a missing product as its own.
    warnings.clear();
    Processor unsupported (0);
    completeFileChoice (unsupported, folder.getChildFile ("productless.vekpreset"), PresetFileMode::loadPreset);
    EXPECT_TRUE (warnings.empty());
}

TEST_F (Presets, UnreadableFileAndCancelDoNothing)
{
    Processor processor (17);
    const auto before = rawValues (processor);
    // A file that does not exist and an empty juce::File, standing for a cancelled chooser, both
    // end quietly: no warning, no value change, and nothing created in the folder.
    completeFileChoice (processor, folder.getChildFile ("missing.vekpreset"), PresetFileMode::loadPreset);
    completeFileChoice (processor, juce::File(), PresetFileMode::loadPreset);
    completeFileChoice (processor, juce::File(), PresetFileMode::savePreset);
    EXPECT_TRUE (warnings.empty());
    EXPECT_EQ (rawValues (processor), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (Presets, WriteFailureReportsSaveFailed)
{
    // A regular file where the folder should be: no user, root included, can write below it.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("x");
    Processor processor (17);
    // Saving to blocker/preset.vekpreset needs a directory where a file already exists, so the
    // write fails whatever the permissions and must report Save failed.
    completeFileChoice (processor, blocker.getChildFile ("preset"), PresetFileMode::savePreset);
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0].title, "Save failed");
    EXPECT_EQ (warnings[0].message, "Cannot write this preset.");
}

TEST_F (Presets, ClosedEditorMakesTheCompletionDoNothing)
{
    Processor processor (17);
    auto editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);
    // Both completions are made while the editor exists; the rest of the test shows that they act
    // only for as long as it does.
    const auto save = makeChoiceCompletion (*editor, PresetFileMode::savePreset);
    const auto load = makeChoiceCompletion (*editor, PresetFileMode::loadPreset);

    save (folder.getChildFile ("open"));
    EXPECT_TRUE (folder.getChildFile ("open.vekpreset").existsAsFile());

    // Once the editor is destroyed, neither completion writes, loads or warns, so a chooser that
    // finishes after the editor has closed changes nothing.
    editor.reset();
    save (folder.getChildFile ("closed"));
    load (folder.getChildFile ("open.vekpreset"));
    EXPECT_FALSE (folder.getChildFile ("closed.vekpreset").exists());
    EXPECT_TRUE (warnings.empty());
}
