#pragma once
// Reading the scope a memory request is for. Pure function, any thread.
#include "base/json_params.hpp"
#include "memory/memory_store.hpp"

namespace engine {

// The member must be present: null for Global memory, or a workspace id. Leaving it out is an
// error rather than Global memory, so a workspace's memory can never land in Global by omission.
// Throws tessaline::base::ParamError.
Scope scopeParam(const Json& params, const char* name);

}  // namespace engine
