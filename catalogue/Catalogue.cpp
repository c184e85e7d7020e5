/*
 * Maps a product id to its engine family, sends descriptor requests to that family's builder and
 * copies a static catalogue entry into a descriptor.
 */
#include "CatalogueEntry.h"

#include <cstring>

namespace veksuite
{

// The order of the tests matters. Ids 49..54 lie above the Time range but are claimed by Colour
// before the id <= 48 test. For example, 40 fails the first two tests and is Time, 50 is Colour,
// and 55 or higher is Instrument.
EngineFamily familyOf (ProductId id)
{
    if (id <= 20)
        return EngineFamily::Dynamics;
    if ((id >= 21 && id <= 30) || (id >= 49 && id <= 54))
        return EngineFamily::Colour;
    if (id <= 48)
        return EngineFamily::Time;
    return EngineFamily::Instrument;
}

ProductDescriptor buildDescriptor (ProductId id)
{
    switch (familyOf (id))
    {
        case EngineFamily::Dynamics:   return buildDynamicsDescriptor (id);
        case EngineFamily::Colour:     return buildColourDescriptor (id);
        case EngineFamily::Time:       return buildTimeDescriptor (id);
        case EngineFamily::Instrument: break;
    }
    // Instrument breaks out of the switch to this call, which also gives the function a return on
    // every path.
    return buildInstrumentDescriptor (id);
}

ProductDescriptor describeEntry (const CatalogueEntry& source)
{
    ProductDescriptor descriptor;
    std::memset (&descriptor, 0, sizeof (descriptor));

    descriptor.name = source.name;
    descriptor.description = source.description;
    // Only rowCount rows are copied, and entry() holds rowCount to at most maxParameters with a
    // static_assert.
    for (int row = 0; row < source.rowCount; ++row)
        descriptor.specs[row] = source.rows[row];
    descriptor.count = source.rowCount;
    descriptor.accent = source.accent;
    return descriptor;
}

} // namespace veksuite
