/*
 * Reads one request member as a memory scope: null gives the empty scope, a string gives a
 * workspace id, and everything else throws.
 */
#include "memory/scope_param.hpp"

#include <string>

namespace engine {

Scope scopeParam(const Json& params, const char* name) {
  using base::ParamError;
  const Json& obj = base::paramObject(params);
  const auto it = obj.find(name);
  if (it == obj.end()) {
    throw ParamError(std::string("The request does not say which workspace it is for (\"") + name +
                     "\": a workspace id, or null for Global memory).");
  }
  if (it->is_null()) return std::nullopt;
  // The type test comes first because get_ref throws its own error on a non-string. The size
  // counts bytes: 256 passes, 257 does not.
  if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
      it->get_ref<const std::string&>().size() > 256) {
    throw ParamError(std::string("The workspace (\"") + name +
                     "\") must be a workspace id, or null for Global memory.");
  }
  return it->get<std::string>();
}

}  // namespace engine
