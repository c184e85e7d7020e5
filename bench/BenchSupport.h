#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

// Times exactly the work under test (benchmarks using it are registered with UseManualTime) and
// reports nanoseconds per stereo frame and the real-time factor at 48 kHz (seconds of audio
// processed per second of processing).
class FrameClock
{
public:
    explicit FrameClock (benchmark::State& s) : state (s) {}

    ~FrameClock()
    {
        const double nsPerFrame = seconds * 1e9 / static_cast<double> (frames);
        state.counters["ns_per_frame"] = nsPerFrame;
        state.counters["x_realtime"] = 1e9 / (48000.0 * nsPerFrame);
    }

    template <typename Work>
    void measure (std::size_t framesProcessed, Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        seconds += elapsed;
        frames += framesProcessed;
    }

private:
    benchmark::State& state;
    double seconds = 0.0;
    std::size_t frames = 0;
};

struct StereoBuffer
{
    std::vector<float> left, right;
};
