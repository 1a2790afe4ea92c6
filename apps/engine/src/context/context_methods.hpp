#pragma once
// The methods of context packs, memory and summaries, on explicit collaborators so tests can give
// their own store and verifier. registerContextMethods (register_context.cpp) wires the real ones.
#include <memory>

#include "context/pack_verdict.hpp"
#include "memory/memory_access.hpp"
#include "protocol/method_table.hpp"

namespace engine {

// Adds "context.build", "memory.remember", "memory.search", "memory.pin", "memory.edit",
// "memory.forget", "memory.forgetWorkspace" and "summary.text".
void addContextMethods(MethodTable& table, std::shared_ptr<MemoryAccess> memory,
                       PackVerifier verifier);

}  // namespace engine
