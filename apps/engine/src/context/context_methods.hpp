#pragma once
// "context.build", on explicit collaborators so tests can give their own store and verifier;
// engine_methods.cpp wires the real ones.
#include <memory>

#include "context/pack_verdict.hpp"
#include "memory/memory_access.hpp"
#include "protocol/method_table.hpp"

namespace engine {

// Adds "context.build": the memories of the request's scope come from `memory` (none when it is
// null), and the pack's verdict from `verifier` (blocked when it is null).
void addContextMethods(MethodTable& table, std::shared_ptr<MemoryAccess> memory,
                       PackVerifier verifier);

}  // namespace engine
