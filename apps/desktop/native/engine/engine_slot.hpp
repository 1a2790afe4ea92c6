#pragma once
// The engine slot: the local engine child, started by the first request that needs it, and
// the request counter. One lock serialises all engine traffic: it is held from starting the
// engine and sending a request until that request's reply has been read.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_candidates.hpp"
#include "engine/engine_environment.hpp"
#include "json.hpp"

namespace tessaline {

class EngineChild;
struct EngineReply;

class EngineSlot {
 public:
  using CandidateList = std::function<std::vector<EngineCandidate>()>;
  // What each engine started is told; asked once per start.
  using EnvironmentSource = std::function<EngineEnvironment()>;

  EngineSlot();
  // Closes the engine's pipes without killing it; the engine ends when its input closes.
  ~EngineSlot();
  EngineSlot(const EngineSlot&) = delete;
  EngineSlot& operator=(const EngineSlot&) = delete;

  // Sends one request and returns the reply's `result`, starting the engine from
  // `candidates` when none is running. Throws EngineError. No time limit: a caller waits as
  // long as the engine takes, and an engine that never answers holds every later request
  // until it exits.
  Json request(const std::string& method, const Json& params, const CandidateList& candidates);
  // The same, returning the result's JSON text as the engine wrote it (see readReplyText).
  std::string requestText(const std::string& method, const Json& params,
                          const CandidateList& candidates);

  // Set once, before the first request.
  void setEnvironment(EnvironmentSource source) { environment_ = std::move(source); }

  // The running engine's process id, if one runs; readable while a request is in flight.
  std::optional<pid_t> runningPid() const;

 private:
  EngineReply send(const std::string& method, const Json& params, const CandidateList& candidates,
                   bool asText);
  EngineReply requestLocked(const std::string& body, const CandidateList& candidates, bool asText);
  void startEngine(const CandidateList& candidates);
  void discardChild();

  std::mutex mutex_;
  bool broken_ = false;  // a holder failed unexpectedly while holding the lock
  std::unique_ptr<EngineChild> child_;
  EnvironmentSource environment_;
  // Never reset, not even when the engine is replaced: the first request has id 1.
  std::uint64_t counter_ = 0;
  std::atomic<pid_t> runningPid_{0};
};

}  // namespace tessaline
