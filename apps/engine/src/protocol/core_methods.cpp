// "ping" and "hardware.detect".
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "protocol/method_table.hpp"

namespace engine {
namespace {

std::uint64_t totalMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  // Each pass takes a name, a number and a unit, so MemTotal: has to come before any line that
  // lacks a unit, which would put the fields out of step and end the loop.
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemTotal:") return kib * 1024;
  }
  // Reached when the file cannot be opened or gave no total. sysconf answers -1 on failure, so
  // both signs are checked before the unsigned casts, and 0 stands for an unknown size.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0
             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size)
             : 0;
}

// A GPU is present when the kernel exposes a render node or a known vendor driver.
bool hasGpu() {
  std::error_code ec;
  // With an error code, a missing directory gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/proc/driver/nvidia/version", ec);
}

Json detectHardware() {
  const std::uint64_t memory = totalMemoryBytes();
  // The library may answer 0 when it cannot tell the number of cores.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const bool gpu = hasGpu();
  constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
  std::string systemClass = "modest";
  std::string recommended = "fast";
  // Both limits must be met: 64 GiB with 6 cores fails here and becomes "capable". Unknown memory
  // (0) stays "modest", and the GPU plays no part in the choice.
  if (memory >= 32 * GiB && cores >= 8) {
    systemClass = "powerful";
    recommended = "thorough";
  } else if (memory >= 12 * GiB && cores >= 4) {
    systemClass = "capable";
    recommended = "balanced";
  }
  Json h = Json::object();
  h["systemClass"] = systemClass;
  h["recommendedMode"] = recommended;
  h["totalMemoryBytes"] = memory;
  h["hasGpu"] = gpu;
  h["coreCount"] = cores;
  return h;
}

}  // namespace

void registerCoreMethods(MethodTable& table) {
  table["ping"] = [](const Json&) { return Json{{"pong", true}}; };
  table["hardware.detect"] = [](const Json&) { return detectHardware(); };
}

}  // namespace engine
