/*
 * Gives each job its own thread and a shared done flag. Finished threads are joined when the next
 * job starts, and the rest in stop().
 */
#include "answer/job_runner.hpp"

namespace standin {

void JobRunner::start(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  reapLocked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  jobs_.push_back({std::thread([job = std::move(job), done] {
                     job();
                     done->store(true);
                   }),
                   done});
}

// The caller must hold mutex_. The flag is a job's last act, so join() here hardly waits.
void JobRunner::reapLocked() {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
}

void JobRunner::stop() {
  stopping_.store(true);
  // The list is moved out so that the joins, which may take long, run without the lock. A second
  // stop() finds it empty.
  std::list<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  for (Job& job : jobs) job.thread.join();
}

}  // namespace standin
