#pragma once
// The engine's whole method table: every method family is added here and nowhere else.
#include "protocol/method_table.hpp"

namespace engine {

// Reads the memory settings from the environment (memory/memory_access.hpp); the memory store
// itself opens on first use.
MethodTable buildMethodTable();

}  // namespace engine
