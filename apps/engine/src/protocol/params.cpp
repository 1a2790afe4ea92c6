/*
 * Each reader passes its parameters through object() first, so null acts as an empty object and
 * then fails as a missing member. Failures are thrown as MethodError, whose text the dispatcher
 * puts in the error reply.
 */
#include "protocol/params.hpp"

#include <string>

namespace engine::params {

const Json& object(const Json& params) {
  // Static because a reference to it is returned.
  static const Json empty = Json::object();
  if (params.is_null()) return empty;
  if (!params.is_object()) throw MethodError("The parameters must be a JSON object.");
  return params;
}

// The result refers to the string inside `params`, so it must not outlive that value.
const std::string& requireString(const Json& params, std::string_view name) {
  const Json& p = object(params);
  const auto it = p.find(std::string(name));
  if (it == p.end() || it->is_null())
    throw MethodError("The parameter \"" + std::string(name) + "\" is missing.");
  if (!it->is_string())
    throw MethodError("The parameter \"" + std::string(name) + "\" must be a string.");
  return it->get_ref<const std::string&>();
}

std::vector<std::string> requireStringList(const Json& params, std::string_view name) {
  const Json& p = object(params);
  const auto it = p.find(std::string(name));
  if (it == p.end() || it->is_null())
    throw MethodError("The parameter \"" + std::string(name) + "\" is missing.");
  if (!it->is_array())
    throw MethodError("The parameter \"" + std::string(name) + "\" must be a list of strings.");
  std::vector<std::string> out;
  out.reserve(it->size());
  // One element of another kind rejects the whole list; an empty list is accepted and gives an
  // empty vector.
  for (const auto& v : *it) {
    if (!v.is_string())
      throw MethodError("The parameter \"" + std::string(name) + "\" must be a list of strings.");
    out.push_back(v.get<std::string>());
  }
  return out;
}

}  // namespace engine::params
