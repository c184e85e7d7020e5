#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The built bundle seen through the VST3 interface: vek-host loads it through its exported
// entry points as a DAW does and reports what the wrapper answers.
namespace
{
struct HostRun
{
    int exitCode;
    juce::String output;
};

HostRun runHost (const juce::StringArray& arguments)
{
    juce::StringArray command { VEK_HOST_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, {} };
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}
} // namespace

TEST (Vst3Host, InfoReportsTidewatersIdentityAndParameters)
{
    const auto run = runHost ({ "info", VEK_BUNDLE_PATH });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto info = juce::JSON::parse (run.output);
    ASSERT_TRUE (info.isObject()) << run.output;

    EXPECT_EQ (info["name"].toString(), "Vek Tidewater");
    EXPECT_EQ (info["vendor"].toString(), "Vek Audio");
    EXPECT_EQ (info["version"].toString(), "0.4.0");
    EXPECT_TRUE (info["category"].toString().startsWith ("Fx"));
    EXPECT_FALSE ((bool) info["isInstrument"]);
    EXPECT_EQ ((int) info["inputChannels"], 2);
    EXPECT_EQ ((int) info["outputChannels"], 2);
    EXPECT_EQ ((int) info["latencySamples"], 0);
    EXPECT_EQ ((double) info["tailSeconds"], 0.0);
    EXPECT_FALSE ((bool) info["acceptsMidi"]);
    EXPECT_FALSE ((bool) info["producesMidi"]);

    const char* names[] = { "Low Range", "Low Mid Range", "High Mid Range", "High Range",
                            "Frequency Scale", "Q", "Threshold", "Mix", "Bypass" };
    const auto* parameters = info["parameters"].getArray();
    ASSERT_NE (parameters, nullptr);
    ASSERT_EQ (parameters->size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ ((*parameters)[i]["name"].toString(), names[i]);
        EXPECT_EQ ((bool) (*parameters)[i]["isBypass"], i == 8) << names[i];
    }
    // Low Range defaults to -6 dB in -18..18, a third of the way up its linear range.
    EXPECT_NEAR ((double) (*parameters)[0]["defaultNormalised"], 1.0 / 3.0, 1e-6);
    EXPECT_EQ ((*parameters)[0]["defaultText"].toString(), "-6.000");
}

TEST (Vst3Host, BadBundleIsAOneLineErrorWithStatus1)
{
    const auto missing = runHost ({ "info", "/nonexistent/Nothing.vst3" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.output.startsWith ("vek-host: "));
    EXPECT_EQ (missing.output.trimEnd().indexOfChar ('\n'), -1);

    const auto temporary = juce::File::createTempFile (".vst3");
    temporary.replaceWithText ("not a plug-in");
    const auto notABundle = runHost ({ "info", temporary.getFullPathName() });
    temporary.deleteFile();
    EXPECT_EQ (notABundle.exitCode, 1);
    EXPECT_TRUE (notABundle.output.startsWith ("vek-host: "));
}
