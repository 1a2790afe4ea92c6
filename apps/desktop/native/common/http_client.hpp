#pragma once
// The host's outbound HTTP client (libcurl), with a total time limit per request.
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // "host:port:address" entries: connect to these addresses for that host and port, whatever a
  // later look-up of the name would say (a check made on resolved addresses stays true).
  std::vector<std::string> pinned;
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
  // Sends the request and hands each piece of a 2xx reply's body to `onBody` as it arrives,
  // instead of the total limit giving up only when nothing arrives for that long; `onBody`
  // answers false to stop the transfer, which then answers with `stopped` set. While the
  // transfer waits, `onBody` is also called now and then with an empty piece, so that a stop
  // is heard even when nothing arrives. A reply outside
  // 2xx is collected whole into the response's body. Transport failures throw as for `send`.
  struct Streamed {
    HttpResponse response;
    bool stopped = false;
  };
  Streamed stream(const HttpRequest& request,
                  const std::function<bool(std::string_view piece)>& onBody) const;
  std::chrono::milliseconds limit() const { return limit_; }
  // Tests shorten the limit to exercise time-outs without waiting for the real one.
  void setLimitForTests(std::chrono::milliseconds limit) { limit_ = limit; }

 private:
  Streamed perform(const HttpRequest& request,
                   const std::function<bool(std::string_view)>* onBody) const;
  std::chrono::milliseconds limit_;
};

}  // namespace tessaline
