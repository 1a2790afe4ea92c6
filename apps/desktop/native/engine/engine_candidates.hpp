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

  bool isInterpreter() const { return !arguments.empty(); }
  bool operator==(const EngineCandidate&) const = default;
};

// The candidate list: the interpreter named by `enginePython` (the TESSALINE_ENGINE_PYTHON
// setting) first, then the standalone engines beside the executable, then the development
// tree's virtual environments found walking up from it. An empty `executableDir` means the
// executable's own path is unknown and only the setting is used.
std::vector<EngineCandidate> engineCandidates(const std::optional<std::string>& enginePython,
                                              const std::filesystem::path& executableDir);

// Where an interpreter candidate runs: three levels above the interpreter (for a virtual
// environment's python, the engine's own folder); nullopt means the host's own folder.
std::optional<std::filesystem::path> interpreterWorkingDir(const std::filesystem::path& program);

}  // namespace tessaline
