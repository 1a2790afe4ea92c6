#pragma once
// What the engine is told beyond the host's own environment: where it keeps its memory and the
// key of its memory file. Both go into the engine child's environment only, never the host's,
// so no other program the host starts can inherit the key.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_store.hpp"

namespace tessaline {

// "NAME=value" entries for the engine: TESSALINE_ENGINE_DATA_DIR when there is a data folder,
// and TESSALINE_ENGINE_MEMORY_KEY when a key was found or made. A key is made (32 random bytes)
// only when the store has none and no memory file exists yet, so memory already on disk is never
// left under a key nobody has; a store that fails or holds a damaged key gives no key, and the
// engine then reports its memory as locked.
std::vector<std::string> engineEnvironment(KeyStore& keys,
                                           const std::optional<std::filesystem::path>& dataDir);

// Overwrites each entry's bytes before the vector lets them go.
void cleanseEnvironment(std::vector<std::string>& entries);

}  // namespace tessaline
