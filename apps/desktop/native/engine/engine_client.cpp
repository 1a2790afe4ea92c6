#include "engine/engine_client.hpp"

#include <cstdlib>
#include <optional>

#include "app_state.hpp"
#include "engine/engine_candidates.hpp"

namespace tessaline {

namespace {

std::vector<EngineCandidate> candidatesFor(const AppState& state) {
  std::optional<std::string> enginePython;
  if (const char* value = std::getenv("TESSALINE_ENGINE_PYTHON")) enginePython = value;
  return engineCandidates(enginePython, state.executableDir);
}

}  // namespace

Json engineRequest(AppState& state, const std::string& method, const Json& params) {
  return state.engine.request(method, params, [&state] { return candidatesFor(state); });
}

std::string engineRequestText(AppState& state, const std::string& method, const Json& params) {
  return state.engine.requestText(method, params, [&state] { return candidatesFor(state); });
}

}  // namespace tessaline
