#pragma once
// Reading the members of a JSON parameter object, with a sentence for every way one can be
// wrong. Pure functions, any thread; failures throw ParamError, whose text is shown as it is.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::base {

using Json = nlohmann::ordered_json;

struct ParamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The parameter object itself: null counts as an empty object; anything else but an object fails.
const Json& paramObject(const Json& params);

// The member `name`, or null when it is absent (also when `params` is not an object).
const Json& paramMember(const Json& params, std::string_view name);

// A required text; absent or null reads as missing.
const std::string& requireString(const Json& params, std::string_view name);

// A required list of texts.
std::vector<std::string> requireStringList(const Json& params, std::string_view name);

// An optional text: none when absent or null.
std::optional<std::string> optionalString(const Json& params, std::string_view name);

// A whole number clamped to [low, high]; `fallback` (also clamped) when absent or null.
std::size_t clampedCount(const Json& params, std::string_view name, std::size_t fallback,
                         std::size_t low, std::size_t high);

}  // namespace tessaline::base
