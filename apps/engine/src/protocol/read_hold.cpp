#include "protocol/read_hold.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "protocol/request_progress.hpp"

namespace engine::progress {

namespace {

// True while the hold file exists and lets fewer than `index` + 1 pages through.
bool held(const char* file, std::int64_t index) {
  std::ifstream in(file);
  if (!in) return false;
  std::int64_t allowed = 0;
  if (!(in >> allowed)) allowed = 0;
  return index >= allowed;
}

}  // namespace

void awaitPageRelease(std::int64_t index) {
  if constexpr (TESSALINE_TEST_SWITCHES != 0) {
    const char* file = std::getenv(kReadHoldVariable);
    if (file == nullptr || *file == '\0') return;
    // The test changes the file when it chooses; looking again soon is all the engine can do.
    while (held(file, index) && !stopRequested()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  } else {
    (void)index;
  }
}

}  // namespace engine::progress
