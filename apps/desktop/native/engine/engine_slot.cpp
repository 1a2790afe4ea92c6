#include "engine/engine_slot.hpp"

#include <system_error>

#include "base/utf8.hpp"
#include "engine/engine_child.hpp"
#include "engine/engine_environment.hpp"
#include "engine/engine_error.hpp"
#include "engine/engine_reply.hpp"

namespace tessaline {

EngineSlot::EngineSlot() = default;
EngineSlot::~EngineSlot() = default;

std::optional<pid_t> EngineSlot::runningPid() const {
  pid_t pid = runningPid_.load();
  if (pid == 0) return std::nullopt;
  return pid;
}

Json EngineSlot::request(const std::string& method, const Json& params,
                         const CandidateList& candidates) {
  return std::move(send(method, params, candidates, false).result);
}

std::string EngineSlot::requestText(const std::string& method, const Json& params,
                                    const CandidateList& candidates) {
  return std::move(send(method, params, candidates, true).resultText);
}

EngineReply EngineSlot::send(const std::string& method, const Json& params,
                             const CandidateList& candidates, bool asText) {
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
    return requestLocked(body, candidates, asText);
  } catch (const EngineError&) {
    throw;
  } catch (...) {
    broken_ = true;
    throw;
  }
}

EngineReply EngineSlot::requestLocked(const std::string& body, const CandidateList& candidates,
                                      bool asText) {
  if (!child_) startEngine(candidates);

  const std::uint64_t id = ++counter_;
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
  runningPid_.store(0);
  if (child_) child_->kill();
  child_.reset();
}

}  // namespace tessaline
