#include "auth/auth_settings.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/endpoint_address.hpp"

#ifndef TESSALINE_COGNITO_DEFAULT_USER_POOL_ID
#define TESSALINE_COGNITO_DEFAULT_USER_POOL_ID ""
#endif
#ifndef TESSALINE_COGNITO_DEFAULT_CLIENT_ID
#define TESSALINE_COGNITO_DEFAULT_CLIENT_ID ""
#endif

namespace tessaline {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A region goes into a host name, so only letters, digits and "-" make one.
bool isPlainRegion(const std::string& region) {
  return !region.empty() && std::all_of(region.begin(), region.end(),
                                        [](char c) { return isAsciiAlnum(c) || c == '-'; });
}

// The override in use, with a "/" added when it names no path.
std::optional<std::string> checkedOverride(const std::string& address) {
  const std::optional<EndpointAddress> checked = checkEndpointAddress(address);
  if (!checked) return std::nullopt;
  return checked->hasPath ? address : address + "/";
}

}  // namespace

AuthSettings readAuthSettings() {
  // Set-but-empty values are used as they are; only unset ones take the defaults.
  auto read = [](const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : fallback);
  };
  AuthSettings settings{
      read("TESSALINE_COGNITO_USER_POOL_ID", TESSALINE_COGNITO_DEFAULT_USER_POOL_ID),
      read("TESSALINE_COGNITO_CLIENT_ID", TESSALINE_COGNITO_DEFAULT_CLIENT_ID), std::nullopt};
  if (const char* endpoint = std::getenv("TESSALINE_COGNITO_ENDPOINT")) {
    settings.endpointOverride = std::string(endpoint);
  }
  return settings;
}

std::string regionOf(const std::string& userPoolId) {
  return userPoolId.substr(0, userPoolId.find('_'));
}

std::optional<std::string> cognitoEndpoint(const AuthSettings& settings) {
  const std::string region = regionOf(settings.userPoolId);
  if (region.empty()) return std::nullopt;
  if (settings.endpointOverride) return checkedOverride(*settings.endpointOverride);
  if (!isPlainRegion(region)) return std::nullopt;
  return "https://cognito-idp." + region + ".amazonaws.com/";
}

}  // namespace tessaline
