#include "bridge/streamed_replies.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <string_view>
#include <thread>
#include <utility>

#include "bridge/serve_mode.hpp"

namespace tessaline {

namespace {

// The threads that write or drop values, counted so the app's state can outlast them.
struct Writers {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;
  // Readable while finishWriting stops the writers; a writer waits on it beside its pipe.
  int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

// Never destroyed: a thread may still be counting itself out as the program's statics end.
Writers& writers() {
  static auto* all = new Writers;
  return *all;
}

// Runs `work` on a detached thread that counts as running until `work` has returned; `work` must
// let go of everything it holds before it returns.
template <class Work>
void runCounted(Work work) {
  Writers& all = writers();
  {
    std::lock_guard lock(all.mutex);
    ++all.running;
  }
  std::thread([work = std::move(work), &all]() mutable {
    work();
    std::lock_guard lock(all.mutex);
    if (--all.running == 0) all.idle.notify_all();
  }).detach();
}

// Waits until `fd` takes more or the writers are stopped; false when stopped.
bool waitWritable(int fd) {
  pollfd watched[2] = {{fd, POLLOUT, 0}, {writers().stop, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (watched[1].revents != 0) return false;
    return true;
  }
}

}  // namespace

std::string StreamedReplies::add(CommandValue value) {
  std::string token = newRunToken();
  std::lock_guard lock(mutex_);
  waiting_[token] = std::make_shared<CommandValue>(std::move(value));
  return token;
}

std::optional<CommandValue> StreamedReplies::take(const std::string& token) {
  std::shared_ptr<CommandValue> value;
  {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(token);
    if (it == waiting_.end()) return std::nullopt;
    value = std::move(it->second);
    waiting_.erase(it);
  }
  return std::move(*value);
}

int StreamedReplies::startWriting(CommandValue value) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  // The writing end never blocks, so a stop reaches a writer whose reader has stopped reading.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  runCounted([value = std::move(value), fd = ends[1]]() mutable {
    // A reader that went away raises SIGPIPE for this thread: kept pending (and dropped with the
    // thread) so it arrives as EPIPE instead.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
    auto writeAll = [fd](std::string_view piece) {
      while (!piece.empty()) {
        if (!waitWritable(fd)) return false;
        ssize_t wrote = ::write(fd, piece.data(), piece.size());
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (wrote < 0) return false;
        piece.remove_prefix(static_cast<std::size_t>(wrote));
      }
      return true;
    };
    try {
      // Runs (and so lets go of) the stream; what the value holds afterwards reads nothing.
      std::move(value).writeTo(writeAll);
    } catch (...) {
      writeAll(std::string_view(&kBrokenOff, 1));
    }
    ::close(fd);
  });
  return ends[0];
}

void StreamedReplies::drop(CommandValue value) {
  runCounted([value = std::move(value)]() mutable { CommandValue gone = std::move(value); });
}

void StreamedReplies::finishWriting() {
  Writers& all = writers();
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t wrote = ::write(all.stop, &one, sizeof one);
  std::unique_lock lock(all.mutex);
  all.idle.wait(lock, [&all] { return all.running == 0; });
  // Writers started from now on write again.
  std::uint64_t count = 0;
  [[maybe_unused]] ssize_t got = ::read(all.stop, &count, sizeof count);
}

}  // namespace tessaline
