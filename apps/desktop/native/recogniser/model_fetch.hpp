#pragma once
// One file of the recogniser fetched from the hub with libcurl, its body handed on as it
// arrives. Redirects are followed by hand, at most five, and only where mayFollowRedirect
// allows: the hub sends large files on to its own storage hosts, and nowhere else is trusted
// to answer for it. Blocking; call from a worker thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tessaline {

enum class FetchOutcome {
  fetched,         // a 200 answer whose body was passed on whole
  unreachable,     // no connection, or no answer in time
  refused,         // an answer other than 200 (see `status`)
  interrupted,     // the body stopped short: a dropped connection, a stalled line
  overlong,        // more bytes than the file can have
  redirectedAway,  // a redirect to a place that may not answer for the hub
  cancelled,
  writeFailed,  // the sink refused a piece
};

struct FetchResult {
  FetchOutcome outcome = FetchOutcome::unreachable;
  long status = 0;
};

// `sink` gets every piece of the body in order and answers false to stop; `maxBytes` caps the
// body. `cancelled` is looked at while the transfer runs.
FetchResult fetchModelFile(const std::string& base, const std::string& url, std::uintmax_t maxBytes,
                           const std::function<bool(const char*, std::size_t)>& sink,
                           const std::atomic<bool>& cancelled);

}  // namespace tessaline
