#pragma once
// The engine's methods by name. Each family adds its own; engine_methods.cpp adds every family.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace tessaline::base {}

namespace engine {

using Json = nlohmann::ordered_json;
namespace base = tessaline::base;  // the shared base library (libs/base)

// Thrown by a method for a failure the person should read; becomes {"ok": false, "error":
// {message}}.
struct MethodError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Method = std::function<Json(const Json& params)>;
using MethodTable = std::map<std::string, Method>;

void registerCoreMethods(MethodTable& table);      // protocol/: ping, hardware.detect
void registerPrivacyMethods(MethodTable& table);   // privacy/
void registerDocumentMethods(MethodTable& table);  // documents/

}  // namespace engine
