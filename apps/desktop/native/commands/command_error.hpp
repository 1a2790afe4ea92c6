#pragma once
// The failure of a command: {code, message}, with the message a sentence for the person.
#include <stdexcept>
#include <string>

#include "json.hpp"

namespace tessaline {

struct CommandError : std::runtime_error {
  std::string code;
  std::string message;
  CommandError(std::string c, std::string m)
      : std::runtime_error(m), code(std::move(c)), message(std::move(m)) {}
  Json toJson() const { return Json{{"code", code}, {"message", message}}; }
};

// The host's general code, for every failure of its own logic without a more specific one.
inline CommandError vaultError(std::string message) {
  return CommandError("vault_error", std::move(message));
}

// An argument that is missing or unreadable: fails the call with a plain JSON string.
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace tessaline
