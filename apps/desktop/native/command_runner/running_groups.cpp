#include "command_runner/running_groups.hpp"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace tessaline {

namespace {

// Worker threads are few, so a handful of slots is plenty.
std::array<std::atomic<pid_t>, 32> guarded{};

extern "C" void killGroupsAndEnd(int signalNumber) {
  killGuardedProcessGroups();
  // End as the signal would have ended the program without the hook.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void installHooks() {
  std::atexit([] { killGuardedProcessGroups(); });
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0) continue;
    // A handler someone else installed (or an ignored signal) stays as it is.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction hook {};
    hook.sa_handler = killGroupsAndEnd;
    sigemptyset(&hook.sa_mask);
    ::sigaction(signalNumber, &hook, nullptr);
  }
}

}  // namespace

void guardProcessGroup(pid_t group) {
  static std::once_flag hooks;
  std::call_once(hooks, installHooks);
  for (auto& slot : guarded) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, group)) return;
  }
}

void releaseProcessGroup(pid_t group) {
  for (auto& slot : guarded) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

void killGuardedProcessGroups() {
  // Only async-signal-safe calls: this runs inside a signal handler.
  for (auto& slot : guarded) {
    const pid_t group = slot.load();
    if (group > 0) ::kill(-group, SIGKILL);
  }
}

}  // namespace tessaline
