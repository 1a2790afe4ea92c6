#pragma once
// The process groups of command runs still in progress, so that none outlives the program: at a
// normal exit, and on SIGTERM, SIGINT or SIGHUP (where the program had no handler of its own),
// every registered group gets SIGKILL before the program ends.
//
// Threads: any. The table is fixed-size and lock-free so the signal handler can read it; a
// group that finds no free slot simply is not guarded (the host runs at most a handful).
#include <sys/types.h>

namespace tessaline {

// Guards `group` until it is released; installs the exit and signal hooks on first use.
void guardProcessGroup(pid_t group);
void releaseProcessGroup(pid_t group);

// SIGKILL to every guarded group (what the hooks do).
void killGuardedProcessGroups();

}  // namespace tessaline
