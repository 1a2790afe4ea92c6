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
#include "protocol/request_progress.hpp"

namespace {

constexpr std::size_t kKeptLineBytes = std::size_t{1} << 20;

bool writeLine(const std::string& reply) {
  if (reply.empty()) return true;
  if (std::fwrite(reply.data(), 1, reply.size(), stdout) != reply.size()) return false;
  if (std::fputc('\n', stdout) == EOF) return false;
  return std::fflush(stdout) == 0;
}

}  // namespace

int main() {
  // A host that goes away mid-reply must not kill the engine with a signal; writes then fail and
  // the loop ends normally.
  std::signal(SIGPIPE, SIG_IGN);
  // A long read reports its pages as it goes, and stops when the host signals.
  engine::progress::installStopSignal();
  engine::progress::setLineSink([](const std::string& line) { writeLine(line); });
  const engine::Dispatcher dispatcher(engine::buildMethodTable());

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
      if (!writeLine(oversized ? engine::Dispatcher::oversizedReply() : dispatcher.handle(line)))
        return 0;
      oversized = false;
      // A large line's buffer is not kept for the next, and what the request freed (its text,
      // its reply, a closed scan) goes back to the system rather than staying at its peak.
      if (line.capacity() > kKeptLineBytes) {
        line = std::string();
      } else {
        line.clear();
      }
      tessaline::base::releaseFreeMemory();
    }
  }
  // A last request without its newline is still answered.
  if (oversized) {
    writeLine(engine::Dispatcher::oversizedReply());
  } else if (!line.empty()) {
    writeLine(dispatcher.handle(line));
  }
  return 0;
}
