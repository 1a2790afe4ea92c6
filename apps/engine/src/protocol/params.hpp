#pragma once
// Reading method parameters with errors a person can act on.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/method_table.hpp"

namespace engine::params {

// The parameter object of a request: null or absent becomes an empty object; anything other than
// an object throws MethodError.
const Json& object(const Json& params);

// A required string member; throws MethodError naming the member when missing or not a string.
const std::string& requireString(const Json& params, std::string_view name);

// A required list of strings.
std::vector<std::string> requireStringList(const Json& params, std::string_view name);

}  // namespace engine::params
