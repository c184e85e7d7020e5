/*
 * Gives each test a fresh folder, made at a temporary file's path, and routes file-flow warnings
 * into the shared warnings list; TearDown puts the previous presenter back and deletes the folder.
 */
#pragma once

#include "plugin/FileFlows.h"

#include <gtest/gtest.h>

#include <vector>

// Real files in a fresh temporary folder, and the warnings the file flows would have shown.
class FileFlowFixture : public ::testing::Test
{
public:
    struct Warning
    {
        juce::String title, message;
    };
    static inline std::vector<Warning> warnings;

protected:
    juce::TemporaryFile folderName;
    // Members initialise in declaration order, so folderName exists before folder reads its path.
    juce::File folder = folderName.getFile();

    void SetUp() override
    {
        folder.createDirectory();
        warnings.clear();
        previous = substituteWarningPresenter (recordWarning);
    }
    void TearDown() override
    {
        substituteWarningPresenter (previous);
        folder.deleteRecursively();
    }

private:
    static void recordWarning (const juce::String& title, const juce::String& message) { warnings.push_back ({ title, message }); }

    WarningPresenter previous = nullptr;
};
