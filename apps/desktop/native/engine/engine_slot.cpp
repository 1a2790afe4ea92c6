#include "engine/engine_slot.hpp"

#include <signal.h>

#include <cstdint>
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

}  // namespace

EngineSlot::EngineSlot() = default;
EngineSlot::~EngineSlot() = default;

std::optional<pid_t> EngineSlot::runningPid() const {
  pid_t pid = runningPid_.load();
  if (pid == 0) return std::nullopt;
  return pid;
}

Json EngineSlot::request(const std::string& method, const Json& params,
                         const CandidateList& candidates, const ProgressSink& onProgress) {
  return std::move(send(method, params, candidates, false, onProgress).result);
}

std::string EngineSlot::requestText(const std::string& method, const Json& params,
                                    const CandidateList& candidates,
                                    const ProgressSink& onProgress) {
  return std::move(send(method, params, candidates, true, onProgress).resultText);
}

EngineReply EngineSlot::send(const std::string& method, const Json& params,
                             const CandidateList& candidates, bool asText,
                             const ProgressSink& onProgress) {
  // Serialised before the lock is taken: a value that cannot be written as JSON (text that
  // is not UTF-8) is the caller's failure and must not count as the engine's.
  std::string body;
  try {
    body = ",\"method\":" + Json(method).dump() + ",\"params\":" + params.dump() + "}\n";
  } catch (const Json::exception&) {
    throw EngineError::failed(kEngineFailedMessage);
  }

  std::unique_lock lock(mutex_);
  if (broken_) throw EngineError::unavailable();
  try {
    return requestLocked(body, candidates, asText, onProgress);
  } catch (const EngineError&) {
    throw;
  } catch (...) {
    broken_ = true;
    throw;
  }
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

EngineReply EngineSlot::requestLocked(const std::string& body, const CandidateList& candidates,
                                      bool asText, const ProgressSink& onProgress) {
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
  if (!child_->write("{\"id\":" + std::to_string(id) + body)) {
    discardChild();
    throw EngineError::unavailable();
  }

  std::string line;
  for (;;) {
    if (child_->output().readLine(line) != ReadStatus::Line || !base::isValidUtf8(line)) {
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
        asText ? readReplyText(std::move(line), id) : readReply(line, id);
    if (!reply) continue;
    if (!reply->ok) throw EngineError::failed(std::move(reply->failureMessage));
    return std::move(*reply);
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
