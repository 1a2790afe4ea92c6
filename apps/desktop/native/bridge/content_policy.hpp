#pragma once
// The content security policy the page is served with.
#include <string>

namespace tessaline {

// The page may load only its own files and connect only to itself (the bridge), the service's
// HTTPS origin (when one is built in) and the loopback service port 8080.
std::string contentSecurityPolicy();

// The service's base address built into the program, or empty when none is.
std::string builtInServiceUrl();

}  // namespace tessaline
