#pragma once
// The sign-in settings, read once at start: the user pool, the app client and, for development
// against a local stand-in, an endpoint that replaces the Identity Provider's own.
#include <optional>
#include <string>

#include "auth/auth_state.hpp"

namespace tessaline {

struct AuthSettings {
  std::string userPoolId;
  std::string clientId;
  // TESSALINE_COGNITO_ENDPOINT when set (also when empty); checked where it is used.
  std::optional<std::string> endpointOverride;
};

// The environment variables, each unset one replaced by the default built into the program.
AuthSettings readAuthSettings();

// The pool id up to its first "_"; the whole id when it has none.
std::string regionOf(const std::string& userPoolId);

// The address every Cognito request goes to, or none when the settings cannot name a safe one
// (no region, a region that is not a plain name, or an override that is neither https:// nor
// http:// to this computer). Without an address no request is made.
std::optional<std::string> cognitoEndpoint(const AuthSettings& settings);

}  // namespace tessaline
