#pragma once
// "memory.remember", "memory.search", "memory.pin", "memory.edit", "memory.forget" and
// "memory.forgetWorkspace".
#include <memory>

#include "memory/memory_access.hpp"
#include "protocol/method_table.hpp"

namespace engine {

// A search without a limit returns this many; any limit is held to [1, kMaxSearchLimit].
inline constexpr std::size_t kDefaultSearchLimit = 50;
inline constexpr std::size_t kMaxSearchLimit = 1000;

void addMemoryMethods(MethodTable& table, std::shared_ptr<MemoryAccess> memory);

}  // namespace engine
