#include "bridge/request_deadline.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tessaline {

namespace {

class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t limit) : limit_(limit) {}

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return running_ < limit_; });
    ++running_;
    std::thread([this, fn = std::move(fn)] {
      fn();
      std::lock_guard done(mutex_);
      --running_;
      changed_.notify_all();
    }).detach();
  }

  // Like the library's pool: the connections being served finish first.
  void shutdown() override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return running_ == 0; });
  }

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t running_ = 0;
};

// The peer port of `fd` when it is a connection accepted on loopback `port`, else -1.
int acceptedPeerPort(int fd, int port) {
  sockaddr_in local{};
  sockaddr_in peer{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET || ntohs(local.sin_port) != port) {
    return -1;
  }
  length = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return -1;
  return ntohs(peer.sin_port);
}

}  // namespace

httplib::TaskQueue* newConnectionThreads(std::size_t limit) {
  return new ConnectionThreads(limit);
}

RequestDeadline::RequestDeadline(int port, std::chrono::milliseconds limit)
    : port_(port), limit_(limit), watcher_([this] { watch(); }) {}

RequestDeadline::~RequestDeadline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  watcher_.join();
}

void RequestDeadline::arrived(int remotePort) {
  std::lock_guard lock(mutex_);
  arrived_.insert(remotePort);
}

void RequestDeadline::watch() {
  std::unique_lock lock(mutex_);
  while (!stop_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stopping_; })) {
    // The process's own descriptors: the accepted connections among them, by their peer port.
    std::map<int, int> open;  // peer port -> descriptor
    if (DIR* fds = ::opendir("/proc/self/fd")) {
      while (dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(fds)) continue;
        const int peer = acceptedPeerPort(fd, port_);
        if (peer >= 0) open[peer] = fd;
      }
      ::closedir(fds);
    }
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(firstSeen_, [&](const auto& seen) { return !open.contains(seen.first); });
    std::erase_if(arrived_, [&](int peer) { return !open.contains(peer); });
    for (const auto& [peer, fd] : open) {
      if (arrived_.contains(peer)) continue;
      const auto seen = firstSeen_.try_emplace(peer, now).first->second;
      // Still arriving after the limit: shut it, which ends the read that waits on it. The
      // descriptor is checked again just before, as it may have been closed and reused.
      if (now - seen > limit_ && acceptedPeerPort(fd, port_) == peer) {
        ::shutdown(fd, SHUT_RDWR);
      }
    }
  }
}

}  // namespace tessaline
