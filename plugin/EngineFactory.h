#pragma once

#include "Engine.h"

#include <memory>

// Creates the Model of the family that owns the ProductId (the catalogue's dispatch decides).
std::unique_ptr<Engine> createEngine (int productId);
