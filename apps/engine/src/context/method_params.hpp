#pragma once
// Reading method parameters with a sentence for every way they can be wrong.
#include <cstddef>
#include <string>
#include <string_view>

#include "memory/memory_store.hpp"
#include "protocol/method_table.hpp"

namespace engine::method_params {

// The parameter object itself; null counts as an empty object.
const Json& object(const Json& params);

// A required text. `what` names it for the person ("the question", "the memory's text").
const std::string& text(const Json& params, const char* name, const char* what);

// An optional text; `fallback` when absent or null.
std::string optionalText(const Json& params, const char* name, const char* what,
                         std::string_view fallback);

// A scope: the member must be present, null for Global memory or a workspace id. Leaving it out
// is an error rather than Global memory, so a workspace's memory can never land in Global by
// omission.
Scope scope(const Json& params, const char* name);

// A whole number clamped to [low, high]; `fallback` when absent or null.
std::size_t clampedCount(const Json& params, const char* name, std::size_t fallback,
                         std::size_t low, std::size_t high);

}  // namespace engine::method_params
