#pragma once

#include "BenchSupport.h"

// The benchmarks' test signals at 48 kHz: quiet noise that leaves every Tidewater band idle, and
// band-centred modulated sines that keep all four band gains moving every frame.
StereoBuffer quietMaterial (int frames);
StereoBuffer movingMaterial (int frames);

// Tidewater settings for each material: the defaults, and deep cuts and boosts.
extern const float tidewaterDefaults[8];
extern const float tidewaterDeep[8];
