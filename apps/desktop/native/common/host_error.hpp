#pragma once
// The host's general failure: the code "vault_error" with a message for the person, for every
// failure of the host's own logic without a more specific code. The area folders throw it (and
// their own base::CodedError kinds); the command layer sends it as the bridge's command error.
#include <string>

#include "base/coded_error.hpp"

namespace tessaline {

inline base::CodedError vaultError(std::string message) {
  return base::CodedError("vault_error", std::move(message));
}

}  // namespace tessaline
