#pragma once

#include <cstdint>

// The product catalogue: one fixed-size record per ProductId describing the product's name,
// its parameter rows and its accent colour. Plain data, static texts, no allocation.
namespace veksuite
{

using ProductId = int;

constexpr int maxParameters = 32;

enum class EngineFamily
{
    Dynamics,
    Colour,
    Time,
    Instrument
};

struct ParameterSpec
{
    const char* id;
    const char* label;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit;
};

struct ProductDescriptor
{
    const char* name;
    const char* description;
    ParameterSpec specs[maxParameters];
    std::int32_t count;
    std::uint32_t accent; // ARGB, alpha in the top byte
};

// The family that owns an id: Dynamics 0..20 (and below), Colour 21..30 and 49..54,
// Time 31..48, Instrument 55 and above.
EngineFamily familyOf(ProductId id);

ProductDescriptor buildDescriptor(ProductId id);

ProductDescriptor buildDynamicsDescriptor(ProductId id);
ProductDescriptor buildColourDescriptor(ProductId id);
ProductDescriptor buildTimeDescriptor(ProductId id);
ProductDescriptor buildInstrumentDescriptor(ProductId id);

} // namespace veksuite
