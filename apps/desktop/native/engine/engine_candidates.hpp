#pragma once
// The ways to start the local engine, in the order they are tried.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

struct EngineCandidate {
  std::filesystem::path program;
  // "-m", "tessaline_engine" for an interpreter; empty for a standalone engine.
  std::vector<std::string> arguments;

  bool operator==(const EngineCandidate&) const = default;
};

// The candidate list: the interpreter named by `enginePython` (the TESSALINE_ENGINE_PYTHON
// setting) first, then the engine beside the executable, in its "engine" folder and then next to
// it. An empty `executableDir` means the executable's own path is unknown and only the setting is
// used.
std::vector<EngineCandidate> engineCandidates(const std::optional<std::string>& enginePython,
                                              const std::filesystem::path& executableDir);

}  // namespace tessaline
