/*
 * Checks a service address without looking any name up, and answers whether it has a path, or
 * nothing when it is refused. The address is folded to lower case, then cut into scheme, host and
 * port, each tested in turn; plain http must also pass the loopback test. The helpers expect text
 * that is already folded.
 */
#include "common/endpoint_address.hpp"

#include <algorithm>
#include <string>

namespace tessaline {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Empty text is not a number, so "host:" and "127..0.1" are refused and std::stoi is not given an
// empty string.
bool isAllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

bool isLoopbackIpv4(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    const std::string_view part =
        host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.size() > 3 || !isAllDigits(part)) return false;
    const int value = std::stoi(std::string(part));
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool isHostName(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    return host.size() > 2 && host.back() == ']' &&
           std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
             return isDigit(c) || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
           });
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
  });
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "[::1]" || isLoopbackIpv4(host);
}

std::optional<EndpointAddress> checkEndpointAddress(std::string_view address) {
  std::string folded;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '?' || c == '#' || c == '@') return std::nullopt;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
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
  const std::size_t slash = folded.find('/', rest);
  const std::string_view authority =
      std::string_view(folded).substr(rest, slash == std::string::npos ? slash : slash - rest);
  std::string_view host = authority;
  const std::size_t colon = authority.rfind(':');
  // A colon with a "]" after it belongs to an IPv6 literal: "[::1]" has no port, while
  // "[::1]:8080" splits at its last colon.
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (port.size() > 5 || !isAllDigits(port) || std::stoi(std::string(port)) > 65535) {
      return std::nullopt;
    }
    host = authority.substr(0, colon);
  }
  if (!isHostName(host)) return std::nullopt;
  if (!secure && !isLoopbackHost(host)) return std::nullopt;
  // A lone "/" after the host already counts as a path.
  return EndpointAddress{slash != std::string::npos};
}

}  // namespace tessaline
