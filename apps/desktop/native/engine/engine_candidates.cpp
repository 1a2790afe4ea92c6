/*
 * Lists the programs that may be the engine without checking that they exist, so an entry can fail
 * to start; with neither a setting nor a directory the list is empty.
 */
#include "engine/engine_candidates.hpp"

namespace tessaline {

namespace fs = std::filesystem;

std::vector<EngineCandidate> engineCandidates(const std::optional<std::string>& enginePython,
                                              const fs::path& executableDir) {
  std::vector<EngineCandidate> out;
  if (enginePython) out.push_back({*enginePython, {"-m", "tessaline_engine"}});
  if (executableDir.empty()) return out;
  out.push_back({executableDir / "engine" / "tessaline-engine", {}});
  out.push_back({executableDir / "tessaline-engine", {}});
  return out;
}

}  // namespace tessaline
