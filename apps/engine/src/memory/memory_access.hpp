#pragma once
// Where the engine's memory lives and how it is unlocked, and the one open store of a running
// engine.
//
// The host tells the engine, read once at start, before anything else runs:
//   TESSALINE_ENGINE_DATA_DIR       the application's data folder; the memory file is
//                                   "engine-memory.db" inside it (the folder is created, private
//                                   to this user, when missing).
//   TESSALINE_ENGINE_MEMORY_KEY_FD  the number of an inherited descriptor (3 from the host) that
//                                   holds the memory file's own 32-byte key as 64 hexadecimal
//                                   digits and a line break, then ends. The host makes the key
//                                   once with a secure random source and keeps it in the Secret
//                                   Service (service "Tessaline", account "engine-memory-key"),
//                                   never on disk. The key never passes through an environment;
//                                   the engine reads the descriptor to its end, closes it and
//                                   removes the variable, so nothing it starts can reach the key.
// Without a data folder or without a key, memory methods fail with a sentence saying so and no
// memory file is written: the engine never falls back to an unencrypted store. A context build
// then goes ahead without memories and says so in its `degraded` list.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "memory/memory_store.hpp"

namespace engine {

inline constexpr const char* kDataDirVariable = "TESSALINE_ENGINE_DATA_DIR";
inline constexpr const char* kMemoryKeyFdVariable = "TESSALINE_ENGINE_MEMORY_KEY_FD";
inline constexpr const char* kMemoryFileName = "engine-memory.db";

struct MemorySettings {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::string> keyHex;

  // Reads the data folder and takes the key from its descriptor (see above).
  static MemorySettings fromEnvironment();
};

class MemoryAccess {
 public:
  explicit MemoryAccess(MemorySettings settings);
  ~MemoryAccess();

  // The open store, opened on first use. Throws MethodError with a sentence when memory is not
  // configured or cannot be opened; a later call tries again (the host may fix the folder).
  MemoryStore& store();

 private:
  std::mutex mutex_;
  MemorySettings settings_;
  std::unique_ptr<MemoryStore> store_;
};

}  // namespace engine
