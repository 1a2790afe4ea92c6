/*
 * Looks up named members of a request's parameters, checks their type and returns them, or throws
 * a MethodError naming the member. Most readers treat a missing member and a null one alike; the
 * scope reader looks the member up itself because it must tell them apart.
 */
#include "context/method_params.hpp"

#include <algorithm>
#include <cmath>

namespace engine::method_params {
namespace {

const Json& member(const Json& params, const char* name) {
  // Static, so the returned reference stays valid when the member is missing.
  static const Json absent = nullptr;
  const Json& obj = object(params);
  const auto it = obj.find(name);
  return it == obj.end() ? absent : *it;
}

}  // namespace

const Json& object(const Json& params) {
  static const Json empty = Json::object();
  if (params.is_null()) return empty;
  if (!params.is_object()) throw MethodError("The request's parameters must be an object.");
  return params;
}

// The reference points into `params`, which must outlive it. An empty text is accepted.
const std::string& text(const Json& params, const char* name, const char* what) {
  const Json& value = member(params, name);
  if (!value.is_string()) {
    throw MethodError(std::string("The request is missing ") + what + " (\"" + name +
                      "\", a text).");
  }
  return value.get_ref<const std::string&>();
}

std::string optionalText(const Json& params, const char* name, const char* what,
                         std::string_view fallback) {
  const Json& value = member(params, name);
  if (value.is_null()) return std::string(fallback);
  if (!value.is_string()) {
    throw MethodError(std::string("The request's ") + what + " (\"" + name + "\") must be a text.");
  }
  return value.get<std::string>();
}

Scope scope(const Json& params, const char* name) {
  const Json& obj = object(params);
  const auto it = obj.find(name);
  if (it == obj.end()) {
    throw MethodError(std::string("The request does not say which workspace it is for (\"") + name +
                      "\": a workspace id, or null for Global memory).");
  }
  if (it->is_null()) return std::nullopt;
  // The string test comes first because get_ref throws its own error on another type. An id of 256
  // bytes passes, one of 257 does not.
  if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
      it->get_ref<const std::string&>().size() > 256) {
    throw MethodError(std::string("The workspace (\"") + name +
                      "\") must be a workspace id, or null for Global memory.");
  }
  return it->get<std::string>();
}

std::size_t clampedCount(const Json& params, const char* name, std::size_t fallback,
                         std::size_t low, std::size_t high) {
  const Json& value = member(params, name);
  // The fallback is clamped as well: 50 with a high of 20 gives 20.
  if (value.is_null()) return std::clamp(fallback, low, high);
  if (!value.is_number()) {
    throw MethodError(std::string("The request's \"") + name + "\" must be a number.");
  }
  // Compared as integers, since a double cannot hold every whole number above 2^53.
  if (value.is_number_unsigned()) {
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(value.get<std::uint64_t>(), low, high));
  }
  const double d = value.get<double>();
  // Written as a negation so that NaN, which fails every comparison, also gives `low`.
  if (!(d >= static_cast<double>(low))) return low;  // also catches negative numbers
  if (d >= static_cast<double>(high)) return high;
  // In range by now, so the conversion is well defined; 7.9 becomes 7.
  return static_cast<std::size_t>(std::floor(d));
}

}  // namespace engine::method_params
