#pragma once

#include <juce_core/juce_core.h>

// What the tour plays through each product: every effect gets the demonstration programme with
// its defaults and with one characterful setting from this table; every instrument gets a short
// phrase in the render command's note-list form.

// The characterful setting of a product as "<parameter name>=<value>" texts; empty when the
// product has none (the instruments).
juce::StringArray characterfulSetting (int productId);

// The phrase an instrument plays: a drum pattern for the drum kit, a melody over chords else.
juce::String tourPhrase (int productId);
