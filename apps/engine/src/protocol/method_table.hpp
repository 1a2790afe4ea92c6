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

class JsonOut;  // protocol/json_out.hpp

// What a method answers: a JSON value, or a writer of the value's JSON text for results many
// times the size of their input (a scan's redactions), which the dispatcher writes straight to
// the output without a tree. Either way the reply's text is the same.
class Result {
 public:
  using Writer = std::function<void(JsonOut&)>;

  Result(Json value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Result written(Writer writer) {
    Result r{Json()};
    r.writer_ = std::move(writer);
    return r;
  }

  bool isWritten() const { return static_cast<bool>(writer_); }
  // The value of a result that is not written (null for one that is).
  const Json& value() const { return value_; }
  void write(JsonOut& out) const;
  // The value as a tree (for tests and tools): a written result's text read back.
  Json json() const;
  operator Json() const { return json(); }  // NOLINT(google-explicit-constructor)

 private:
  Json value_;
  Writer writer_;
};

using Method = std::function<Result(const Json& params)>;
using MethodTable = std::map<std::string, Method>;

void registerCoreMethods(MethodTable& table);      // protocol/: ping, hardware.detect
void registerPrivacyMethods(MethodTable& table);   // privacy/
void registerDocumentMethods(MethodTable& table);  // documents/

}  // namespace engine
