/*
 * Looks up one member of a parameter object and hands it back as a checked C++ value, or throws
 * ParamError. The typed readers go through paramObject and then paramMember, so null parameters,
 * an absent member and a member set to null all look alike to them. Returned references point into
 * the caller's JSON or to a constant kept here, so that JSON must outlive them.
 */
#include "base/json_params.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessaline::base {

namespace {

std::string quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

}  // namespace

const Json& paramObject(const Json& params) {
  // Static because a reference to it is returned and has to stay valid after the call.
  static const Json empty = Json::object();
  if (params.is_null()) return empty;
  if (!params.is_object()) throw ParamError("The parameters must be a JSON object.");
  return params;
}

const Json& paramMember(const Json& params, std::string_view name) {
  static const Json absent = nullptr;
  if (!params.is_object()) return absent;
  const auto it = params.find(name);
  return it == params.end() ? absent : *it;
}

const std::string& requireString(const Json& params, std::string_view name) {
  const Json& value = paramMember(paramObject(params), name);
  if (value.is_null()) throw ParamError("The parameter " + quoted(name) + " is missing.");
  if (!value.is_string()) throw ParamError("The parameter " + quoted(name) + " must be a string.");
  return value.get_ref<const std::string&>();
}

std::vector<std::string> requireStringList(const Json& params, std::string_view name) {
  const Json& value = paramMember(paramObject(params), name);
  if (value.is_null()) throw ParamError("The parameter " + quoted(name) + " is missing.");
  // One sentence serves both a value that is no list and a list with a wrong item. A null item is
  // refused too, while a null list was already reported as missing.
  const std::string wrong = "The parameter " + quoted(name) + " must be a list of strings.";
  if (!value.is_array()) throw ParamError(wrong);
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_string()) throw ParamError(wrong);
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::string> optionalString(const Json& params, std::string_view name) {
  const Json& value = paramMember(paramObject(params), name);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw ParamError("The parameter " + quoted(name) + " must be a string.");
  return value.get<std::string>();
}

std::size_t clampedCount(const Json& params, std::string_view name, std::size_t fallback,
                         std::size_t low, std::size_t high) {
  const Json& value = paramMember(paramObject(params), name);
  // std::clamp needs low <= high, so callers must keep that order.
  if (value.is_null()) return std::clamp(fallback, low, high);
  if (!value.is_number()) throw ParamError("The parameter " + quoted(name) + " must be a number.");
  // Unsigned values are compared as 64-bit integers, since a double cannot hold every large one
  // exactly.
  if (value.is_number_unsigned()) {
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(value.get<std::uint64_t>(), low, high));
  }
  // Negative integers and fractions come this way: with bounds 1 and 10, -3 gives 1, 2.9 gives 2
  // and 1e300 gives 10. The bounds are tested before the cast because casting a double that does
  // not fit is undefined.
  const double d = value.get<double>();
  if (!(d >= static_cast<double>(low))) return low;  // also catches negative numbers and NaN
  if (d >= static_cast<double>(high)) return high;
  return static_cast<std::size_t>(std::floor(d));
}

}  // namespace tessaline::base
