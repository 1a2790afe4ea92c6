#include "engine/engine_slot.hpp"

#include <signal.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

// Hands what is written to `sink` in pieces of kStreamPieceBytes, so a long text's question is
// never held a second time as one request line. Once the sink fails, nothing more is passed on.
class PieceBuffer final : public std::streambuf {
 public:
  explicit PieceBuffer(const std::function<bool(std::string_view)>& sink)
      : sink_(sink), buffer_(kStreamPieceBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (!failed_ && size > 0 && !sink_(std::string_view(pbase(), size))) failed_ = true;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return failed_ ? -1 : 0;
  }

 private:
  const std::function<bool(std::string_view)>& sink_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

// Writes `value` as dump() does, through `sink`; false when the sink failed. Throws
// Json::exception for a value that cannot be written as JSON (text that is not UTF-8).
bool writeJson(const Json& value, const std::function<bool(std::string_view)>& sink) {
  PieceBuffer buffer(sink);
  std::ostream out(&buffer);
  out << value;
  out.flush();
  return out.good();
}

// A value that cannot be written as JSON (text that is not UTF-8) is the caller's failure and must
// not count as the engine's: checked before anything reaches the engine, keeping nothing.
void checkWritable(const std::string& method, const Json& params) {
  try {
    const auto discard = [](std::string_view) { return true; };
    writeJson(Json(method), discard);
    writeJson(params, discard);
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
  checkWritable(method, params);
  std::unique_lock lock(mutex_);
  if (broken_) throw EngineError::unavailable();
  try {
    return requestLocked(method, params, nullptr, candidates, ReadAs::Tree, onProgress).reply;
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
  checkWritable(method, params);
  std::unique_lock lock(mutex_);
  if (broken_) throw EngineError::unavailable();
  Received received;
  try {
    // A long text's question is not held while the engine works on it.
    received = requestLocked(
        method, params, [&params] { Json().swap(params); }, candidates, ReadAs::Stream, onProgress);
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

EngineSlot::Received EngineSlot::requestLocked(const std::string& method, const Json& params,
                                               const std::function<void()>& afterWritten,
                                               const CandidateList& candidates, ReadAs readAs,
                                               const ProgressSink& onProgress) {
  if (!child_) {
    startEngine(candidates);
    greet(candidates);
  }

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
  // Written straight into the pipe in pieces: the params can be a long text's question.
  const std::function<bool(std::string_view)> toEngine = [this](std::string_view piece) {
    return child_->write(piece);
  };
  if (!toEngine("{\"id\":" + std::to_string(id) + ",\"method\":") ||
      !writeJson(Json(method), toEngine) || !toEngine(",\"params\":") ||
      !writeJson(params, toEngine) || !toEngine("}\n")) {
    discardChild();
    throw EngineError::unavailable();
  }
  if (afterWritten) afterWritten();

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

void EngineSlot::greet(const CandidateList& candidates) {
  if (!greeting_) return;
  std::optional<std::pair<std::string, Json>> greeting = greeting_();
  if (!greeting) return;
  try {
    requestLocked(greeting->first, greeting->second, nullptr, candidates, ReadAs::Tree, nullptr);
  } catch (const EngineError&) {
    if (!child_) throw;  // the engine went away: the request that started it fails too
  }
}

void EngineSlot::restartWith(EnvironmentSource source) {
  // A long read of the account that is leaving is asked to stop rather than waited for.
  stopLongRequest();
  std::unique_lock<Lock> lock(mutex_);
  discardChild();
  environment_ = std::move(source);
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
