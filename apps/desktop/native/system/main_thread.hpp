#pragma once
// Runs work on the main thread (the thread that runs the GLib main loop).
#include <functional>

namespace tessaline {

// Runs `work` at once when called on the main thread, else queues it there.
void onMainThread(std::function<void()> work);

}  // namespace tessaline
