/*
 * Builds the page's content security policy from fixed directives, adding the origin of the
 * compiled-in service address to connect-src only when that address is https.
 */
#include "bridge/content_policy.hpp"

#ifndef TESSALINE_SERVICE_URL
#define TESSALINE_SERVICE_URL ""
#endif

namespace tessaline {

std::string builtInServiceUrl() {
  return TESSALINE_SERVICE_URL;
}

namespace {

// scheme://host[:port] of an https URL, or empty.
std::string httpsOrigin(const std::string& url) {
  const std::string scheme = "https://";
  if (url.rfind(scheme, 0) != 0) return {};
  auto end = url.find_first_of("/?#", scheme.size());
  return url.substr(0, end);
}

}  // namespace

std::string contentSecurityPolicy() {
  std::string connect = "'self' http://127.0.0.1:8080";
  if (std::string origin = httpsOrigin(builtInServiceUrl()); !origin.empty()) {
    connect += " " + origin;
  }
  return "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
         "connect-src " +
         connect;
}

}  // namespace tessaline
