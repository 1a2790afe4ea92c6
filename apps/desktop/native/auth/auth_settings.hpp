#pragma once
// The sign-in settings, read once at start from the environment.
#include <string>

namespace tessaline {

struct AuthSettings {
  std::string userPoolId;
  std::string clientId;
};

AuthSettings readAuthSettings();

// The in-memory sign-in state.
struct AuthState {};

}  // namespace tessaline
