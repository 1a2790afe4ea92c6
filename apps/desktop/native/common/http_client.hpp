#pragma once
// The host's outbound HTTP client (libcurl), with a total time limit per request.
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaline {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpResponse {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// The request did not get an answer: no connection, a time-out, a broken transfer.
struct HttpTransportError : std::runtime_error {
  bool timedOut = false;
  HttpTransportError(const std::string& what, bool timeout)
      : std::runtime_error(what), timedOut(timeout) {}
};

class HttpClient {
 public:
  // A zero limit means libcurl's defaults (no total limit).
  explicit HttpClient(std::chrono::milliseconds totalLimit) : limit_(totalLimit) {}
  HttpResponse send(const HttpRequest& request) const;
  std::chrono::milliseconds limit() const { return limit_; }
  // Tests shorten the limit to exercise time-outs without waiting for the real one.
  void setLimitForTests(std::chrono::milliseconds limit) { limit_ = limit; }

 private:
  std::chrono::milliseconds limit_;
};

}  // namespace tessaline
