#pragma once
// Running answers on their own threads, apart from the requests that started them.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace standin {

// Runs answers on their own threads, so an answer finishes (and is charged) even when the
// client stopped listening, and waits for all of them when the service stops.
class JobRunner {
 public:
  JobRunner() = default;
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;
  ~JobRunner() { stop(); }

  void start(std::function<void()> job);
  // Tells running jobs to stop (they see `stopping()`) and joins them.
  void stop();
  // Only tells running jobs to stop; stop() still joins them.
  void requestStop() { stopping_.store(true); }

  const std::atomic<bool>& stopping() const { return stopping_; }

 private:
  struct Job {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void reapLocked();

  std::mutex mutex_;
  std::list<Job> jobs_;
  std::atomic<bool> stopping_{false};
};

}  // namespace standin
