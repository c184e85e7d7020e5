#pragma once

#include "Engine.h"

#include <memory>

// Creates the Model of the family that owns the ProductId (the catalogue's dispatch decides).
std::unique_ptr<Engine> createEngine (int productId);

// Tests can put their own engines (a recording fake, one with latency) behind the Processors
// they construct; null restores the family engines. Returns the previous factory.
using EngineMaker = std::unique_ptr<Engine> (*) (int productId);
EngineMaker substituteEngineMaker (EngineMaker maker);
