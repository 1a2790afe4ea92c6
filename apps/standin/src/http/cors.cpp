/*
 * Decides which browser origins may read the service's responses and writes the matching CORS
 * headers. isAppOrigin is the single rule, used both for ordinary responses and for preflight
 * requests, so the two cannot disagree.
 */
#include "http/cors.hpp"

#include <cctype>

#include "http/json_io.hpp"

namespace standin {

namespace {

bool isPort(const std::string& text) {
  // At most five digits reach std::stoi, so the largest value is 99999 and the conversion cannot
  // overflow.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return std::stoi(text) <= 65535;
}

bool isLoopbackOrigin(const std::string& origin) {
  static const std::string kPrefix = "http://";
  if (origin.rfind(kPrefix, 0) != 0) return false;
  const std::string authority = origin.substr(kPrefix.size());
  for (const std::string host : {"127.0.0.1", "localhost", "[::1]"}) {
    if (authority == host) return true;
    // The colon and the port test must account for the whole remainder, so "localhost:3000" passes
    // while "localhost.example" and "localhost:3000/x" do not.
    if (authority.rfind(host + ":", 0) == 0 && isPort(authority.substr(host.size() + 1))) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool isAppOrigin(const std::string& origin) {
  return origin == "tessaline://app" || isLoopbackOrigin(origin);
}

void addCorsHeaders(const httplib::Request& req, httplib::Response& res) {
  const std::string origin = req.get_header_value("Origin");
  // A request without an Origin header reads as empty and gets no headers. The second test matters
  // because set_header adds a value and does not replace one.
  if (!isAppOrigin(origin) || res.has_header("Access-Control-Allow-Origin")) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
}

void answerPreflight(const httplib::Request& req, httplib::Response& res) {
  const std::string origin = req.get_header_value("Origin");
  if (!isAppOrigin(origin)) {
    replyError(res, 403, "origin_not_allowed", "This origin may not call the service.");
    return;
  }
  res.status = 204;
  res.set_header("Access-Control-Allow-Origin", origin);
  // The allowed origin is echoed, so caches must keep responses for different origins apart.
  res.set_header("Vary", "Origin");
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE, OPTIONS");
  res.set_header("Access-Control-Allow-Headers",
                 "authorization, content-type, accept, x-tessaline-version");
  res.set_header("Access-Control-Max-Age", "600");
}

}  // namespace standin
