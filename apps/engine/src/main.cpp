// tessaline-engine: reads JSON-lines requests on standard input and writes one reply line per
// request on standard output, until its input closes.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory_release.hpp"
#include "engine_methods.hpp"
#include "protocol/dispatcher.hpp"

namespace {

constexpr std::size_t kLineBytes = std::size_t{64} * 1024;

// Standard output for replies written in pieces; remembers a failed write (the host went away).
class ReplyOut {
 public:
  ReplyOut()
      : out_([this](std::string_view piece) {
          if (ok_ && std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
            ok_ = false;
        }) {}

  engine::JsonOut& json() { return out_; }

  // Ends the reply line when one was written; false once writing has failed.
  bool endLine(bool written) {
    if (written) out_.raw("\n");
    out_.flush();
    if (ok_ && std::fflush(stdout) != 0) ok_ = false;
    return ok_;
  }

 private:
  bool ok_ = true;
  engine::JsonOut out_;
};

bool writeLine(ReplyOut& out, const std::string& reply) {
  out.json().raw(reply);
  return out.endLine(!reply.empty());
}

}  // namespace

int main() {
  // A host that goes away mid-reply must not kill the engine with a signal; writes then fail and
  // the loop ends normally.
  std::signal(SIGPIPE, SIG_IGN);
  tessaline::base::returnLargeBlocksAtOnce();
  const engine::Dispatcher dispatcher(engine::buildMethodTable());
  ReplyOut out;

  std::vector<char> chunk(1 << 20);
  std::string line;
  bool oversized = false;  // the current line passed the limit: drop it up to its newline
  for (;;) {
    // read(), not fread(): a request must be answered as soon as its line is complete, without
    // waiting for a full buffer.
    const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const auto n = static_cast<std::size_t>(got);
    std::size_t pos = 0;
    while (pos < n) {
      const char* start = chunk.data() + pos;
      const void* nl = std::memchr(start, '\n', n - pos);
      const std::size_t len =
          nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : n - pos;
      if (!oversized) {
        if (line.size() + len > engine::kMaxLineBytes) {
          oversized = true;
          line.clear();
          line.shrink_to_fit();
        } else {
          line.append(start, len);
        }
      }
      pos += len;
      if (!nl) break;
      ++pos;  // the newline
      const bool answered = oversized ? writeLine(out, engine::Dispatcher::oversizedReply())
                                      : out.endLine(dispatcher.handle(std::move(line), out.json()));
      if (!answered) return 0;
      oversized = false;
      // The dispatcher gave up the line's buffer once it was parsed; what the request freed (its
      // text, a closed scan) goes back to the system rather than staying at its peak.
      line.clear();
      line.reserve(kLineBytes);
      tessaline::base::releaseFreeMemory();
    }
  }
  // A last request without its newline is still answered.
  if (oversized) {
    writeLine(out, engine::Dispatcher::oversizedReply());
  } else if (!line.empty()) {
    out.endLine(dispatcher.handle(std::move(line), out.json()));
  }
  return 0;
}
