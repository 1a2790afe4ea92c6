#include "auth/auth_settings.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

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

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A region goes into a host name, so only letters, digits and "-" make one.
bool isPlainRegion(const std::string& region) {
  return !region.empty() && std::all_of(region.begin(), region.end(),
                                        [](char c) { return isAsciiAlnum(c) || c == '-'; });
}

// "127.x.y.z" in dotted decimal, each part 0 to 255.
bool isLoopbackIpv4(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    if (std::stoi(std::string(part)) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "[::1]" || isLoopbackIpv4(host);
}

bool isHostName(const std::string& host) {
  if (host.empty()) return false;
  if (host.front() == '[')
    return host.size() > 2 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '-' || c == '.'; });
}

// The override in use: "https://" to any host, "http://" only to this computer. A user name or
// password in the address, or any character that is not plainly part of one, is refused.
std::optional<std::string> checkedOverride(const std::string& address) {
  if (address.empty()) return std::nullopt;
  for (unsigned char c : address) {
    if (c <= 0x20 || c >= 0x7f) return std::nullopt;
  }
  const std::string folded = lower(address);
  bool secure;
  std::size_t rest;
  if (folded.starts_with("https://")) {
    secure = true;
    rest = 8;
  } else if (folded.starts_with("http://")) {
    secure = false;
    rest = 7;
  } else {
    return std::nullopt;
  }
  std::size_t end = address.find_first_of("/?#", rest);
  std::string authority =
      lower(address.substr(rest, end == std::string::npos ? std::string::npos : end - rest));
  if (authority.find('@') != std::string::npos) return std::nullopt;
  std::string host = authority;
  std::size_t colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(port) > 65535) {
      return std::nullopt;
    }
    host = authority.substr(0, colon);
  }
  if (!isHostName(host)) return std::nullopt;
  if (!secure && !isLoopbackHost(host)) return std::nullopt;
  if (end == std::string::npos) return address + "/";
  if (address[end] != '/') return std::nullopt;
  return address;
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
