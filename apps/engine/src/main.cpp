// tessaline-engine: reads JSON-lines requests on standard input and writes one reply line per
// request on standard output, until its input closes or the host that started it is gone.
#include <poll.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_release.hpp"
#include "engine_methods.hpp"
#include "protocol/dispatcher.hpp"
#include "protocol/request_progress.hpp"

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

// Ends the engine at once when the host is gone, whatever a request is doing: nothing it could
// still finish would reach anyone, and a page that takes long must not keep a lone engine
// running. The host is gone when the read end of our output closes (it exited, or let the
// engine go), or when the process that started us ends, even if copies of our pipes live on in
// processes of its own. Watched from a thread of its own, since the main thread may be deep in
// a request. Memory writes are transactions, so ending mid-request loses only that request.
void endWithTheHost() {
  const pid_t parent = ::getppid();
  const int parentFd = parent > 1 ? ::pidfd_open(parent, 0) : -1;
  if (::getppid() != parent) ::_exit(0);  // it ended before it could be watched
  std::thread([parentFd] {
    // No events asked for on the output: poll still reports its error or hang-up.
    pollfd watched[2] = {{STDOUT_FILENO, 0, 0}, {parentFd, POLLIN, 0}};
    for (;;) {
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[0].revents & (POLLERR | POLLHUP)) ::_exit(0);
      if (watched[1].revents & (POLLIN | POLLHUP)) ::_exit(0);
      // A descriptor that cannot be watched (an output that is not open) is left out.
      for (pollfd& w : watched)
        if (w.revents & POLLNVAL) w.fd = -1;
    }
  }).detach();
}

bool writeLine(ReplyOut& out, const std::string& reply) {
  out.json().raw(reply);
  return out.endLine(!reply.empty());
}

}  // namespace

int main() {
  // A host that goes away mid-reply must not kill the engine with a signal; writes then fail and
  // the loop ends normally.
  std::signal(SIGPIPE, SIG_IGN);
  endWithTheHost();
  tessaline::base::returnLargeBlocksAtOnce();
  ReplyOut out;
  // A long read reports its pages as it goes, and stops when the host signals. Its lines go out
  // before the reply starts, through the same buffered output.
  engine::progress::installStopSignal();
  engine::progress::setLineSink([&out](const std::string& line) { writeLine(out, line); });
  const engine::Dispatcher dispatcher(engine::buildMethodTable());

  std::vector<char> chunk(1 << 20);
  std::string line;
  bool oversized = false;  // the current line passed the limit: drop it up to its newline
  std::string head;        // an oversized line's first bytes, which name its id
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
          head = line.empty() ? std::string(start, std::min<std::size_t>(len, 64))
                              : line.substr(0, 64);
          line.clear();
          line.shrink_to_fit();
        } else {
          line.append(start, len);
        }
      }
      pos += len;
      if (!nl) break;
      ++pos;  // the newline
      const bool answered = oversized ? writeLine(out, engine::Dispatcher::oversizedReply(head))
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
    writeLine(out, engine::Dispatcher::oversizedReply(head));
  } else if (!line.empty()) {
    out.endLine(dispatcher.handle(std::move(line), out.json()));
  }
  return 0;
}
