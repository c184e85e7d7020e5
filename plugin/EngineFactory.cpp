/*
 * Creates the engine for a ProductId; a test substitute, when one is set, takes precedence over
 * the family dispatch.
 */
#include "EngineFactory.h"

#include "engines/colour/ColourEngine.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/instrument/InstrumentEngine.h"
#include "engines/time/TimeEngine.h"

namespace
{
EngineMaker substitute = nullptr;
} // namespace

EngineMaker substituteEngineMaker (EngineMaker maker)
{
    const auto previous = substitute;
    substitute = maker;
    // Returning the previous maker lets a test put it back when it finishes.
    return previous;
}

std::unique_ptr<Engine> createEngine (int productId)
{
    using namespace veksuite;

    if (substitute != nullptr)
        return substitute (productId);

    switch (familyOf (productId))
    {
        case EngineFamily::Dynamics:   return std::make_unique<Model<DynamicsEngine>> (productId);
        case EngineFamily::Colour:     return std::make_unique<Model<ColourEngine>> (productId);
        case EngineFamily::Time:       return std::make_unique<Model<TimeEngine>> (productId);
        // Instrument, like any family value not listed, ends at the instrument engine below.
        case EngineFamily::Instrument: break;
    }
    return std::make_unique<Model<InstrumentEngine>> (productId);
}
