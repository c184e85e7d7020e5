#pragma once

#include "ProductDescriptor.h"

#include <cstddef>

// Shared machinery of the four family tables: a product's static entry and the routine that
// turns it into a zero-cleared ProductDescriptor.
namespace veksuite
{

struct CatalogueEntry
{
    ProductId id;
    const char* name;
    const char* description;
    std::uint32_t accent;
    const ParameterSpec* rows;
    int rowCount;
};

template <std::size_t N>
constexpr CatalogueEntry entry (ProductId id, const char* name, const char* description,
                                std::uint32_t accent, const ParameterSpec (&rows)[N])
{
    static_assert (N <= maxParameters, "a product has at most 32 rows");
    return { id, name, description, accent, rows, static_cast<int> (N) };
}

ProductDescriptor describeEntry (const CatalogueEntry& source);

// Builds the descriptor of the entry with the given id, or of the fallback when the table has
// no such id. Every byte of the record is cleared first, so unused rows read as zero.
template <std::size_t N>
ProductDescriptor describe (const CatalogueEntry (&table)[N], ProductId id, const CatalogueEntry& fallback)
{
    for (const auto& candidate : table)
        if (candidate.id == id)
            return describeEntry (candidate);

    return describeEntry (fallback);
}

} // namespace veksuite
