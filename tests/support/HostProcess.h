#pragma once

#include <juce_core/juce_core.h>

// Runs the built vek-host as a separate process, as a user does, and collects what it printed.
struct HostRun
{
    int exitCode;
    juce::String output; // stdout and stderr
};

inline HostRun runHost (const juce::StringArray& arguments)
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

// A failure as vek-host reports it: status 1 and one line starting "vek-host: ".
inline bool isOneLineFailure (const HostRun& run)
{
    return run.exitCode == 1 && run.output.startsWith ("vek-host: ") && run.output.trimEnd().indexOfChar ('\n') < 0;
}
