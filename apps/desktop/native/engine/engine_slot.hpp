#pragma once
// The engine slot: the local engine child, started by the first request that needs it, and
// the request counter. One lock serialises all engine traffic: it is held from starting the
// engine and sending a request until that request's reply has been read, by whichever thread
// reads it (a streamed result is read by its consumer's thread).
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

#include "base/text_stream.hpp"
#include "common/json.hpp"
#include "engine/engine_candidates.hpp"
#include "engine/engine_environment.hpp"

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

  // The `params` of one progress line (done, total, unit), called on the requesting thread.
  using ProgressSink = std::function<void(const Json& progress)>;

  // Sends one request and returns the reply's `result`, starting the engine from
  // `candidates` when none is running. Throws EngineError. No time limit: a caller waits as
  // long as the engine takes, and an engine that never answers holds every later request
  // until it exits.
  //
  // A request given `onProgress` is a long one: it hears the engine's progress lines for it,
  // and stopLongRequest may ask the engine to stop it (the reply is then the engine's failure).
  Json request(const std::string& method, const Json& params, const CandidateList& candidates,
               const ProgressSink& onProgress = nullptr);

  // The same for a result that can be large and goes on as the JSON text the engine wrote (see
  // readReplyText): `params` is let go once it has been sent. A result the engine writes as it
  // writes its own (see streamWrittenResult) that runs past the first piece read is not read
  // here: the stream returned reads it from the pipe as its consumer runs it, checking it as it
  // passes, and the slot stays held until it has run or been dropped (a dropped stream still
  // reads its reply to the end). A stream that finds the reply malformed or cut lets the engine
  // go and throws EngineError::unavailable. Any other reply is read here whole, as
  // readReplyText reads it, and the stream only writes its text.
  base::TextStream requestStream(const std::string& method, Json&& params,
                                 const CandidateList& candidates,
                                 const ProgressSink& onProgress = nullptr);

  // Asks the engine to stop the long request in flight: SIGUSR1 queued with that request's id,
  // so a stop that lands after the reply names an id no later request has. Any thread, without
  // waiting for the slot's lock. False when no long request is in flight.
  bool stopLongRequest();

  // Set once, before the first request.
  void setEnvironment(EnvironmentSource source) { environment_ = std::move(source); }

  // Where an engine is looked for when one must be started; asked at each start. Set once, before
  // the first request.
  void setCandidates(CandidateList candidates) { candidates_ = std::move(candidates); }
  const CandidateList& candidates() const { return candidates_; }

  // A request every engine is sent as soon as it has started, before the request that started
  // it (pointing it at the name recogniser's files). Asked once per start; none when it answers
  // nullopt. A failure in its reply is ignored (the engine reports its own state when asked);
  // an engine that does not answer it fails the request that started it, as any other would.
  using Greeting = std::function<std::optional<std::pair<std::string, Json>>()>;
  // Set once, before the first request.
  void setGreeting(Greeting greeting) { greeting_ = std::move(greeting); }

  // Asks a long request in flight to stop, waits for the request in flight, ends the running
  // engine (SIGKILL, reaped) and has every later start told `source`. How the engine moves from one
  // account to another: nothing the old engine held (open scans, memories it read) is in the engine
  // the next account talks to.
  void restartWith(EnvironmentSource source);

  // The running engine's process id, if one runs; readable while a request is in flight.
  std::optional<pid_t> runningPid() const;

 private:
  // A std::mutex must be unlocked by the thread that locked it; a streamed result takes the slot
  // to its consumer's thread.
  class Lock {
   public:
    void lock() { free_.acquire(); }
    void unlock() { free_.release(); }

   private:
    std::binary_semaphore free_{1};
  };
  enum class ReadAs { Tree, Stream };
  struct Received;
  class ResultReader;

  EngineReply send(const std::string& method, const Json& params, const CandidateList& candidates,
                   const ProgressSink& onProgress);
  // Writes the request line from `params` straight into the engine's pipe (the caller has
  // checked it can be written), then runs `afterWritten` (if any) before reading the reply.
  Received requestLocked(const std::string& method, const Json& params,
                         const std::function<void()>& afterWritten, const CandidateList& candidates,
                         ReadAs readAs, const ProgressSink& onProgress);
  void setLongRequest(std::uint64_t id);
  void startEngine(const CandidateList& candidates);
  void greet(const CandidateList& candidates);
  void discardChild();

  Lock mutex_;
  bool broken_ = false;  // a holder failed unexpectedly while holding the lock
  std::unique_ptr<EngineChild> child_;
  EnvironmentSource environment_;
  CandidateList candidates_ = [] { return std::vector<EngineCandidate>(); };
  Greeting greeting_;
  // Never reset, not even when the engine is replaced: the first request has id 1.
  std::uint64_t counter_ = 0;
  std::atomic<pid_t> runningPid_{0};
  // The long request in flight (0: none), and the lock held to change it or to signal it.
  std::mutex longMutex_;
  std::uint64_t longId_ = 0;
};

}  // namespace tessaline
