#pragma once

#include "DynamicsEngine.h"

// Inline so that the products filtering through a parameter-driven stage every frame (Harrier,
// Shrike, Plover) keep their signal in registers across it.
namespace veksuite
{

inline void DynamicsEngine::filterStage (int stage, int kind, double frequency, double q, float& left, float& right)
{
    auto& key = stageDesignKeys[(std::size_t) stage];
    auto& leftSection = sections[(std::size_t) (2 * stage)];
    if (frequency != key[0] || q != key[1] || leftSection.sampleRate != sampleRate)
    {
        designStage (stage, kind, frequency, q, 0.0);
        key = { frequency, q };
    }
    double x0 = left, x1 = right;
    processStereo (leftSection, sections[(std::size_t) (2 * stage + 1)], x0, x1);
    left = static_cast<float> (x0);
    right = static_cast<float> (x1);
}

} // namespace veksuite
