#include "bridge/link_address.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessaline {

namespace {

constexpr size_t kMaxAddress = 2048;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char given) {
           return std::tolower(static_cast<unsigned char>(given)) == lower;
         });
}

}  // namespace

std::optional<std::string> refuseWebAddress(std::string_view address) {
  if (address.empty()) return "there is no address to open";
  if (address.size() > kMaxAddress) return "the address is too long to open";
  if (std::any_of(address.begin(), address.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f || c == '\\';
      })) {
    // A "\" is read as "/" by some programs and not by others, so it could hide the real site.
    return "the address holds spaces, backslashes or control characters";
  }
  static constexpr std::array<std::string_view, 2> kSchemes{"https://", "http://"};
  std::string_view rest;
  for (std::string_view scheme : kSchemes) {
    if (startsWithNoCase(address, scheme)) rest = address.substr(scheme.size());
  }
  if (rest.data() == nullptr) return "only web addresses (http or https) open in your browser";
  // The authority runs to the first "/", "?" or "#".
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) {
    return "the address names a user or password before its site";
  }
  // The site, without its port: "[…]" for an IPv6 address, else up to the first ":".
  const std::string_view host = authority.starts_with('[')
                                    ? authority.substr(0, authority.find(']') + 1)
                                    : authority.substr(0, authority.find(':'));
  if (host.empty() || host == "." || host == "[]") return "the address names no site";
  return std::nullopt;
}

}  // namespace tessaline
