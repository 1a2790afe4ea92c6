#pragma once
// Cross-origin rules: only the app's own origins may read the service's replies.

#include <httplib.h>

#include <string>

namespace standin {

// Whether a page at `origin` may read this service's replies: the app's own scheme and the
// loopback origins of its headless serve mode, on any port. Nothing else.
bool isAppOrigin(const std::string& origin);

// Adds the CORS reply headers when the request comes from an app origin.
void addCorsHeaders(const httplib::Request& req, httplib::Response& res);

// Answers a preflight: 204 with the allowed methods and headers for an app origin, 403 otherwise.
void answerPreflight(const httplib::Request& req, httplib::Response& res);

}  // namespace standin
