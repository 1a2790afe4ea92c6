/*
 * Keeps command results under tokens until they are collected, and turns a result into a pipe that
 * a separate thread fills. add and take share the waiting_ map under a mutex; startWriting does
 * not touch it and returns while the writing goes on.
 */
#include "platform/streamed_replies.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/serve_mode.hpp"

namespace tessaline {

std::string StreamedReplies::add(CommandValue value) {
  std::string token = newRunToken();
  std::lock_guard lock(mutex_);
  waiting_[token] = std::make_shared<CommandValue>(std::move(value));
  return token;
}

// A token works once: its entry is erased as it is found, so a second take gets nullopt.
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

// Returns the pipe's read end, which is the caller's to close, or -1 when no pipe could be made.
// The thread closes the write end, which gives the reader its end of file.
int StreamedReplies::startWriting(CommandValue value) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  std::thread([value = std::move(value), fd = ends[1]]() mutable {
    // A reader that went away raises SIGPIPE for this thread: kept pending (and dropped with the
    // thread) so it arrives as EPIPE instead.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
    // write may accept only part of a piece, so the remainder is tried again; false tells writeTo
    // that the pipe failed.
    auto writeAll = [fd](std::string_view piece) {
      while (!piece.empty()) {
        ssize_t wrote = ::write(fd, piece.data(), piece.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        piece.remove_prefix(static_cast<std::size_t>(wrote));
      }
      return true;
    };
    try {
      std::move(value).writeTo(writeAll);
    } catch (...) {
      // Bytes may already have gone out, so a failure is marked in the stream itself, by one
      // kBrokenOff byte.
      writeAll(std::string_view(&kBrokenOff, 1));
    }
    ::close(fd);
  }).detach();
  return ends[0];
}

}  // namespace tessaline
