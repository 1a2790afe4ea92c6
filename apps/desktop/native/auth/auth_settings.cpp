#include "auth/auth_settings.hpp"

#include <cstdlib>

namespace tessaline {

AuthSettings readAuthSettings() {
  // Set-but-empty values are used as they are; only unset ones take the defaults.
  auto read = [](const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : fallback);
  };
  return AuthSettings{read("TESSALINE_COGNITO_USER_POOL_ID", ""),
                      read("TESSALINE_COGNITO_CLIENT_ID", "")};
}

}  // namespace tessaline
