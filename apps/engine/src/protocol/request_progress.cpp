#include "protocol/request_progress.hpp"

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "protocol/dispatcher.hpp"

namespace engine::progress {

namespace {

static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "the signal handler needs a lock-free value");
static_assert(sizeof(void*) >= sizeof(std::uint64_t), "a request id travels in sival_ptr");
std::atomic<std::uint64_t> stopId{0};     // the id the last stop named; 0 for none
std::atomic<std::uint64_t> runningId{0};  // the request in flight; 0 outside one or unnumbered

std::mutex sinkMutex;  // pages finish on two threads; lines must not interleave
LineSink lineSink;
Json currentId;  // null outside a request
bool inRequest = false;

extern "C" void onStopSignal(int, siginfo_t* info, void*) {
  stopId.store(
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info->si_value.sival_ptr)));
}

}  // namespace

void setLineSink(LineSink sink) {
  std::lock_guard lock(sinkMutex);
  lineSink = std::move(sink);
}

void installStopSignal() {
  struct sigaction action {};
  action.sa_sigaction = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted, so a signal between requests never breaks the read of the next line.
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(SIGUSR1, &action, nullptr);
}

RequestScope::RequestScope(const Json& id) {
  runningId.store(id.is_number_unsigned() ? id.get<std::uint64_t>() : 0);
  std::lock_guard lock(sinkMutex);
  currentId = id;
  inRequest = true;
}

RequestScope::~RequestScope() {
  runningId.store(0);
  std::lock_guard lock(sinkMutex);
  currentId = nullptr;
  inRequest = false;
}

void report(std::int64_t done, std::int64_t total, const char* unit) {
  std::lock_guard lock(sinkMutex);
  if (!inRequest || !lineSink) return;
  Json params = Json::object();
  params["requestId"] = currentId;
  params["done"] = done;
  params["total"] = total;
  params["unit"] = unit;
  Json line = Json::object();
  line["method"] = "progress";
  line["params"] = std::move(params);
  lineSink(serialiseReply(line));
}

bool stopRequested() {
  const std::uint64_t running = runningId.load();
  return running != 0 && stopId.load() == running;
}

void throwIfStopped() {
  if (stopRequested()) throw Stopped();
}

}  // namespace engine::progress
