#pragma once
// What the engine is told beyond the host's own environment: where it keeps its memory, and
// the key of its memory file. The key never goes into any environment, where every program
// the engine starts would inherit it: it is written to a pipe that only the engine holds
// (descriptor 3, named by TESSALINE_ENGINE_MEMORY_KEY_FD), which the engine reads to its end
// and closes before it does anything else.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "system/key_store.hpp"

namespace tessaline {

// The descriptor the engine reads its memory key from, and the variable that names it.
inline constexpr int kEngineMemoryKeyFd = 3;
inline constexpr const char* kEngineMemoryKeyFdVariable = "TESSALINE_ENGINE_MEMORY_KEY_FD";

struct EngineEnvironment {
  // "NAME=value" entries added over the host's environment.
  std::vector<std::string> variables;
  // 64 hexadecimal digits, or empty when there is no key to hand over.
  std::string memoryKey;

  // Overwrites every byte before the entries are let go.
  void cleanse();
};

// TESSALINE_ENGINE_DATA_DIR naming the folder of the engine's memory file (the signed-in
// account's folder; empty when there is none, so the engine keeps no memory and never takes a
// folder from the host's own environment), and the memory key when one was found or made
// (TESSALINE_ENGINE_MEMORY_KEY_FD names where it arrives, and is empty without one). A key is
// made (32 random bytes) only when the store has none and no memory file exists yet, in that
// folder nor in any account folder under `dataDir` (nor beside it), so memory already on disk is
// never left under a key nobody has; a store that fails or holds a damaged key gives no key, and
// the engine then reports its memory as locked.
EngineEnvironment engineEnvironment(KeyStore& keys,
                                    const std::optional<std::filesystem::path>& memoryFolder,
                                    const std::optional<std::filesystem::path>& dataDir = {});

}  // namespace tessaline
