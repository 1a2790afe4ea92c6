#pragma once
// What a long request (reading a scanned PDF page by page) tells its caller while it runs, and
// how it is asked to stop.
//
// Progress goes out as notification lines between a request and its reply:
//   {"method":"progress","params":{"requestId":<id>,"done":<n>,"total":<n>,"unit":"page"}}
// They carry no `id` member, so a reader that waits for the line with its request's id passes
// over them as the protocol's "other lines".
//
// Stopping: SIGUSR1 queued with the request's id as its value (sigqueue, `sival_ptr` holding the
// id) asks that request to stop. The id is what makes it safe: a stop that arrives late, once
// its request has been answered, names an id that no later request has, so it stops nothing.
// Work checks `stopRequested` between pages (and tesseract polls it inside a page) and throws
// `Stopped`, which becomes the reply's error.
//
// Threads: `report` and `stopRequested` may be called from any thread of the request's work.
#include <cstdint>
#include <functional>
#include <string>

#include "protocol/method_table.hpp"

namespace engine::progress {

inline constexpr const char* kStoppedMessage = "Reading the file was stopped.";

struct Stopped : MethodError {
  Stopped() : MethodError(kStoppedMessage) {}
};

// Writes one whole line to the caller; set once by main before the first request.
using LineSink = std::function<void(const std::string& line)>;
void setLineSink(LineSink sink);

// Installs the SIGUSR1 handler; once, at start.
void installStopSignal();

// For the life of one request: notifications name `id`, and stops naming it apply.
class RequestScope {
 public:
  explicit RequestScope(const Json& id);
  ~RequestScope();
  RequestScope(const RequestScope&) = delete;
  RequestScope& operator=(const RequestScope&) = delete;
};

// Tells the caller `done` of `total` units are finished. Nothing outside a request.
void report(std::int64_t done, std::int64_t total, const char* unit = "page");

bool stopRequested();
// Throws Stopped when a stop was asked for.
void throwIfStopped();

}  // namespace engine::progress
