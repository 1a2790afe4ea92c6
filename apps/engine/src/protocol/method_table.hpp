#pragma once
// The engine's methods by name. Each module adds its own in its register function.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine {

using Json = nlohmann::ordered_json;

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
void registerContextMethods(MethodTable& table);   // context/

}  // namespace engine
