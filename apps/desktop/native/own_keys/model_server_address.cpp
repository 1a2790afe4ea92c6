/*
 * Parses and judges the address of a model server, and decides whether its host is on this
 * computer. readModelServerAddress refuses unusable characters, splits the text into scheme,
 * authority and path, checks each, and then rebuilds a normalised base from the parts. Only for
 * http does it go on to loopbackAddresses, which accepts a host when all its addresses pass
 * isLoopbackAddress, and those addresses become the pinned entries. The resolver is a parameter,
 * so the same logic runs with any look-up function of that shape.
 */
#include "own_keys/model_server_address.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "base/trim.hpp"

namespace tessaline {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Upper case is missing on purpose: the host is lower-cased before this test runs.
bool isNameCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
}

bool isPathCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/' || c == '%';
}

}  // namespace

std::vector<std::string> systemResolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Asking for one socket type keeps getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::string> out;
  // On failure there is no list to free, and the empty result makes loopbackAddresses refuse the
  // host.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* where = nullptr;
    if (entry->ai_family == AF_INET) {
      where = &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr;
    } else if (entry->ai_family == AF_INET6) {
      where = &reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr;
    } else {
      continue;
    }
    if (inet_ntop(entry->ai_family, where, text, sizeof text) != nullptr) {
      // Keeps the resolver's order while dropping repeats, so no address is pinned twice.
      if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
    }
  }
  freeaddrinfo(found);
  return out;
}

bool isLoopbackAddress(std::string_view numeric) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(numeric);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (std::memcmp(v6.s6_addr, loopback, 16) == 0) return true;
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(v6.s6_addr, mapped, 12) == 0 && v6.s6_addr[12] == 127;
}

namespace {

// The host's addresses when every one of them is a loopback address; none otherwise.
std::optional<std::vector<std::string>> loopbackAddresses(const std::string& host,
                                                          Resolver resolve) {
  in6_addr v6{};
  in_addr v4{};
  const bool numeric =
      inet_pton(AF_INET6, host.c_str(), &v6) == 1 || inet_pton(AF_INET, host.c_str(), &v4) == 1;
  std::vector<std::string> addresses = numeric ? std::vector<std::string>{host} : resolve(host);
  // Needed before all_of, which is true for an empty range: a name that does not resolve would
  // otherwise count as local.
  if (addresses.empty()) return std::nullopt;
  if (!std::all_of(addresses.begin(), addresses.end(), isLoopbackAddress)) return std::nullopt;
  return addresses;
}

}  // namespace

std::variant<ModelServerAddress, std::string> readModelServerAddress(std::string_view text,
                                                                     Resolver resolve) {
  const std::string given = base::trimmed(std::string(text));
  if (given.empty()) return std::string(kServerAddressNeeded);
  for (char c : given) {
    const auto byte = static_cast<unsigned char>(c);
    // Leaves only printable ASCII without spaces, and refuses queries, fragments, user names
    // before "@" and backslashes. The unsigned copy keeps bytes above 0x7F from comparing as
    // negative.
    if (byte <= 0x20 || byte >= 0x7f || c == '?' || c == '#' || c == '@' || c == '\\') {
      return std::string(kServerAddressUnreadable);
    }
  }
  std::string scheme;
  // Without "://" this copies the whole text, which the next test then refuses.
  for (char c : given.substr(0, given.find("://"))) scheme.push_back(lowerCase(c));
  if (given.find("://") == std::string::npos || (scheme != "http" && scheme != "https")) {
    return std::string(kServerAddressUnreadable);
  }
  ModelServerAddress address;
  address.secure = scheme == "https";
  const std::size_t start = scheme.size() + 3;
  const std::size_t slash = given.find('/', start);
  const std::string authority =
      given.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  std::string path = slash == std::string::npos ? "" : given.substr(slash);

  std::string host;
  std::string port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return std::string(kServerAddressUnreadable);
    // "[::1]:8080" has its closing bracket at 4, so the host is "::1" and the rest ":8080".
    host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return std::string(kServerAddressUnreadable);
      port = rest.substr(1);
    }
    in6_addr parsed{};
    if (inet_pton(AF_INET6, host.c_str(), &parsed) != 1) {
      return std::string(kServerAddressUnreadable);
    }
  } else {
    const std::size_t colon = authority.find(':');
    // The first colon ends the host, so an IPv6 literal without brackets such as "::1" leaves an
    // empty host and is refused.
    host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
    std::transform(host.begin(), host.end(), host.begin(), lowerCase);
    if (host.empty() || !std::all_of(host.begin(), host.end(), isNameCharacter)) {
      return std::string(kServerAddressUnreadable);
    }
  }
  if (!port.empty() || authority.ends_with(':')) {
    // The order matters: at most five digits reach std::stoi, so it can neither throw nor
    // overflow. A bare trailing colon, as in "localhost:", is refused too.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit) ||
        std::stoi(port) < 1 || std::stoi(port) > 65535) {
      return std::string(kServerAddressUnreadable);
    }
  }
  if (!std::all_of(path.begin(), path.end(), isPathCharacter) ||
      path.find("..") != std::string::npos) {
    return std::string(kServerAddressUnreadable);
  }
  // The person may paste the OpenAI-style base ("…/v1"); the paths below add it themselves.
  while (path.ends_with('/')) path.pop_back();
  // "/proxy/v1/" becomes "/proxy". The loop before lets "/v1/" match, and the one after clears
  // slashes that stood in front of "/v1".
  if (path.ends_with("/v1")) path.resize(path.size() - 3);
  while (path.ends_with('/')) path.pop_back();

  address.host = host;
  address.port = port.empty() ? (address.secure ? 443 : 80) : std::stoi(port);
  const std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  // The port appears only if it was given, and without leading zeros: "localhost:0080" is named
  // "localhost:80".
  address.name = hostPart + (port.empty() ? "" : ":" + std::to_string(address.port));
  address.base = scheme + "://" + address.name + path;
  in6_addr v6{};
  in_addr v4{};
  const bool numeric =
      inet_pton(AF_INET6, host.c_str(), &v6) == 1 || inet_pton(AF_INET, host.c_str(), &v4) == 1;
  if (!address.secure) {
    const std::optional<std::vector<std::string>> loopback = loopbackAddresses(host, resolve);
    if (!loopback) return std::string(kServerNotHere);
    // A numeric address needs no look-up, so there is nothing to pin.
    for (const std::string& found : numeric ? std::vector<std::string>{} : *loopback) {
      const std::string shown = found.find(':') != std::string::npos ? "[" + found + "]" : found;
      address.pinned.push_back(host + ":" + std::to_string(address.port) + ":" + shown);
    }
  }
  return address;
}

bool isOnThisComputer(const ModelServerAddress& address, Resolver resolve) {
  // Resolves the host again instead of reading `pinned`, which stays empty for https and for
  // numeric hosts.
  return loopbackAddresses(address.host, resolve).has_value();
}

}  // namespace tessaline
