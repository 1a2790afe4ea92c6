#pragma once
// Addresses given in place of a built-in service origin (development and tests): "https://" to
// any host, "http://" only to this computer, so nothing meant for a stand-in can cross the
// network in the clear.
#include <optional>
#include <string_view>

namespace tessaline {

struct EndpointAddress {
  bool hasPath = false;  // something follows the host and port (it starts with "/")
};

// Accepts "http://" or "https://" (any case), a host name of letters, digits, "-" and "." or a
// bracketed IPv6 literal, an optional port of 1 to 5 digits up to 65535, and an optional path.
// A user name or password, a query, a fragment, white space or any character outside printable
// ASCII is refused, as is "http://" to anything but a loopback host.
std::optional<EndpointAddress> checkEndpointAddress(std::string_view address);

// "localhost", "[::1]" or a dotted-decimal 127.x.y.z.
bool isLoopbackHost(std::string_view host);

}  // namespace tessaline
