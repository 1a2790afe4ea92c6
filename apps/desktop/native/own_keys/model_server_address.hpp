#pragma once
// The address of a model server the person runs (Ollama, llama.cpp, LM Studio, vLLM): "http://"
// only for a server on this computer, "https://" for one anywhere else, so a question never
// crosses a network in the clear. "On this computer" is decided by what the host name resolves
// to, not by how it is spelt: every address it resolves to must be a loopback address, and the
// connection is then pinned to those addresses so a name cannot resolve elsewhere a moment later.
//
// Errors: `readModelServerAddress` answers a sentence-less host message (lower case, no stop) for
// an address it refuses; nothing here throws.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaline {

struct ModelServerAddress {
  std::string base;  // scheme, host, port and path prefix, without a trailing "/" or "/v1"
  std::string name;  // host and port as the person wrote them, shown as the server's name
  bool secure = false;
  std::string host;  // lower case, IPv6 literals without brackets
  int port = 0;
  // For http only: the loopback addresses the host resolved to, to which curl is pinned
  // ("host:port:address" entries for CURLOPT_RESOLVE).
  std::vector<std::string> pinned;
};

inline constexpr const char* kServerAddressNeeded = "the model server's address is needed";
inline constexpr const char* kServerAddressUnreadable =
    "that is not a server address Tessaline can use: give one such as http://localhost:11434";
inline constexpr const char* kServerNotHere =
    "http:// is only for a server on this computer; a server elsewhere needs https://";

// Resolves a host name to its addresses in numeric form (empty when it does not resolve).
using Resolver = std::vector<std::string> (*)(const std::string& host);
std::vector<std::string> systemResolve(const std::string& host);

// Whether a numeric address is a loopback one (127.0.0.0/8, ::1, or ::ffff:127.x.y.z).
bool isLoopbackAddress(std::string_view numeric);

// Reads the address the person gave; a refusal is one of the three texts above.
std::variant<ModelServerAddress, std::string> readModelServerAddress(
    std::string_view text, Resolver resolve = systemResolve);

// Whether the address is on this computer, judged afresh by resolution (https counts too when
// it resolves only to loopback addresses).
bool isOnThisComputer(const ModelServerAddress& address, Resolver resolve = systemResolve);

}  // namespace tessaline
