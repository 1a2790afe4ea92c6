#pragma once
// Keeps half-sent requests from holding up the loopback server of serve mode (tests only): each
// connection is served on a thread of its own, so a slow one holds only itself, and a connection
// whose request has not fully arrived within the limit is shut. Linux; the watch runs on a
// thread of its own until the object is destroyed.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace httplib {
class TaskQueue;
}

namespace tessaline {

// A task queue for httplib::Server: a thread for each connection, at most `limit` at once.
httplib::TaskQueue* newConnectionThreads(std::size_t limit);

class RequestDeadline {
 public:
  // Watches the connections accepted on loopback `port`.
  RequestDeadline(int port, std::chrono::milliseconds limit);
  ~RequestDeadline();
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

  // The request from the peer at `remotePort` has arrived (its headers are read): it is no longer
  // timed. Connections serve one request each, so this holds for the connection's life.
  void arrived(int remotePort);

 private:
  void watch();

  const int port_;
  const std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::set<int> arrived_;
  std::map<int, std::chrono::steady_clock::time_point> firstSeen_;
  std::thread watcher_;
};

}  // namespace tessaline
