#include "engine/engine_slot.hpp"

#include <signal.h>

#include <cstdint>
#include <string_view>
#include <system_error>

#include "base/utf8.hpp"
#include "engine/engine_child.hpp"
#include "engine/engine_environment.hpp"
#include "engine/engine_error.hpp"
#include "engine/engine_reply.hpp"

namespace tessaline {

namespace {

// A progress line is a few dozen bytes; anything longer is a reply.
constexpr std::size_t kProgressLineBytes = 4096;
// A streamed result passes in pieces of this size; a reply that fits in one is read whole.
constexpr std::size_t kStreamPieceBytes = 64 * 1024;

// The request line's tail after its id. A value that cannot be written as JSON (text that is not
// UTF-8) is the caller's failure and must not count as the engine's.
std::string requestBody(const std::string& method, const Json& params) {
  try {
    return ",\"method\":" + Json(method).dump() + ",\"params\":" + params.dump() + "}\n";
  } catch (const Json::exception&) {
    throw EngineError::failed(kEngineFailedMessage);
  }
}

}  // namespace

struct EngineSlot::Received {
  std::uint64_t id = 0;
  EngineReply reply;
  // Stream only: the first piece of a long reply laid out as the engine writes it, the rest of
  // which is still in the pipe.
  std::optional<std::string> streamFirst;
};

// Reads a streamed result from the pipe for whoever runs it, holding the slot until then.
class EngineSlot::ResultReader {
 public:
  ResultReader(EngineSlot& slot, std::unique_lock<Lock> lock, std::uint64_t id, std::string first)
      : slot_(slot), lock_(std::move(lock)), id_(id), first_(std::move(first)) {}
  ResultReader(const ResultReader&) = delete;
  ResultReader& operator=(const ResultReader&) = delete;

  // Dropped unread: the reply is still read to its end, so the engine stays in step.
  ~ResultReader() {
    if (!lock_.owns_lock()) return;
    try {
      run([](std::string_view) { return false; });
    } catch (...) {
    }
  }

  void run(const base::TextSink& sink) {
    if (!lock_.owns_lock()) throw EngineError::unavailable();  // run once only
    bool ended = false;
    bool cut = false;
    auto more = [&](std::string& piece) {
      if (ended) return false;
      switch (slot_.child_->output().readPart(piece, kStreamPieceBytes)) {
        case ReadStatus::Part:
          return true;
        case ReadStatus::Line:
          ended = true;
          return true;
        case ReadStatus::End:  // a last line may end with the stream rather than a newline
          ended = true;
          return false;
        default:
          ended = cut = true;
          return false;
      }
    };
    bool whole = false;
    try {
      whole = streamWrittenResult(std::move(first_), id_, more, sink) && !cut;
    } catch (...) {
      slot_.discardChild();
      slot_.broken_ = true;
      lock_.unlock();
      throw;
    }
    if (!whole) slot_.discardChild();
    lock_.unlock();
    if (!whole) throw EngineError::unavailable();
  }

 private:
  EngineSlot& slot_;
  std::unique_lock<Lock> lock_;
  std::uint64_t id_;
  std::string first_;
};

EngineSlot::EngineSlot() = default;
EngineSlot::~EngineSlot() = default;

std::optional<pid_t> EngineSlot::runningPid() const {
  pid_t pid = runningPid_.load();
  if (pid == 0) return std::nullopt;
  return pid;
}

Json EngineSlot::request(const std::string& method, const Json& params,
                         const CandidateList& candidates, const ProgressSink& onProgress) {
  return std::move(send(method, params, candidates, onProgress).result);
}

EngineReply EngineSlot::send(const std::string& method, const Json& params,
                             const CandidateList& candidates, const ProgressSink& onProgress) {
  // Serialised before the lock is taken.
  std::string body = requestBody(method, params);
  std::unique_lock lock(mutex_);
  if (broken_) throw EngineError::unavailable();
  try {
    return requestLocked(std::move(body), candidates, ReadAs::Tree, onProgress).reply;
  } catch (const EngineError&) {
    throw;
  } catch (...) {
    broken_ = true;
    throw;
  }
}

base::TextStream EngineSlot::requestStream(const std::string& method, Json&& params,
                                           const CandidateList& candidates,
                                           const ProgressSink& onProgress) {
  std::string body = requestBody(method, params);
  Json().swap(params);  // a long text's question is not held while the engine works on it
  std::unique_lock lock(mutex_);
  if (broken_) throw EngineError::unavailable();
  Received received;
  try {
    received = requestLocked(std::move(body), candidates, ReadAs::Stream, onProgress);
  } catch (const EngineError&) {
    throw;
  } catch (...) {
    broken_ = true;
    throw;
  }
  if (!received.streamFirst) {
    return
        [text = std::move(received.reply.resultText)](const base::TextSink& sink) { sink(text); };
  }
  auto reader = std::make_shared<ResultReader>(*this, std::move(lock), received.id,
                                               std::move(*received.streamFirst));
  return [reader](const base::TextSink& sink) { reader->run(sink); };
}

bool EngineSlot::stopLongRequest() {
  std::lock_guard lock(longMutex_);
  const pid_t pid = runningPid_.load();
  if (longId_ == 0 || pid == 0) return false;
  sigval value{};
  value.sival_ptr = reinterpret_cast<void*>(static_cast<std::uintptr_t>(longId_));
  return ::sigqueue(pid, SIGUSR1, value) == 0;
}

void EngineSlot::setLongRequest(std::uint64_t id) {
  std::lock_guard lock(longMutex_);
  longId_ = id;
}

EngineSlot::Received EngineSlot::requestLocked(std::string&& body, const CandidateList& candidates,
                                               ReadAs readAs, const ProgressSink& onProgress) {
  if (!child_) startEngine(candidates);

  const std::uint64_t id = ++counter_;
  // The stop names this id, so the engine can tell it from a late stop of an earlier request.
  if (onProgress) setLongRequest(id);
  struct Unmark {
    EngineSlot& slot;
    bool marked;
    ~Unmark() {
      if (marked) slot.setLongRequest(0);
    }
  } unmark{*this, static_cast<bool>(onProgress)};
  // Written in two parts rather than joined: the body can be a long text's question.
  if (!child_->write("{\"id\":" + std::to_string(id)) || !child_->write(body)) {
    discardChild();
    throw EngineError::unavailable();
  }
  std::string().swap(body);

  Received received;
  received.id = id;
  std::string line;
  for (;;) {
    ReadStatus status = readAs == ReadAs::Stream
                            ? child_->output().readPart(line, kStreamPieceBytes)
                            : child_->output().readLine(line);
    if (status == ReadStatus::Part) {
      // A long line: the reply, streamed when the engine wrote it, otherwise read whole.
      if (line.compare(0, writtenReplyHead(id).size(), writtenReplyHead(id)) == 0) {
        received.streamFirst = std::move(line);
        return received;
      }
      std::string rest;
      status = child_->output().readLine(rest);
      if (status == ReadStatus::End) status = ReadStatus::Line;
      line += rest;
    }
    if (status != ReadStatus::Line || !base::isValidUtf8(line)) {
      discardChild();
      throw EngineError::unavailable();
    }
    // Progress lines are short; a long line is only ever the reply, never parsed twice.
    if (onProgress && line.size() <= kProgressLineBytes) {
      std::optional<Json> progress;
      try {
        progress = readProgress(line, id);
      } catch (...) {
      }
      if (progress) {
        // Progress is bookkeeping: a listener that fails costs the read nothing.
        try {
          onProgress(*progress);
        } catch (...) {
        }
        continue;
      }
    }
    std::optional<EngineReply> reply =
        readAs == ReadAs::Stream ? readReplyText(std::move(line), id) : readReply(line, id);
    if (!reply) continue;
    if (!reply->ok) throw EngineError::failed(std::move(reply->failureMessage));
    received.reply = std::move(*reply);
    return received;
  }
}

void EngineSlot::startEngine(const CandidateList& candidates) {
  bool anyOnDisk = false;
  EngineEnvironment environment;
  for (const EngineCandidate& candidate : candidates()) {
    std::error_code ec;
    if (!std::filesystem::exists(candidate.program, ec)) continue;
    if (!anyOnDisk && environment_) environment = environment_();
    anyOnDisk = true;
    if (auto child = EngineChild::start(candidate, environment)) {
      environment.cleanse();
      child_ = std::move(child);
      runningPid_.store(child_->pid());
      return;
    }
  }
  environment.cleanse();
  throw anyOnDisk ? EngineError::unavailable() : EngineError::notInstalled();
}

void EngineSlot::discardChild() {
  {
    std::lock_guard lock(longMutex_);
    runningPid_.store(0);
  }
  if (child_) child_->kill();
  child_.reset();
}

}  // namespace tessaline
