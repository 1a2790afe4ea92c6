#include "engine/engine_client.hpp"

#include <array>
#include <cstdlib>
#include <optional>

#include "app_state.hpp"
#include "engine/engine_candidates.hpp"

namespace tessaline {

Json engineRequest(AppState& state, const std::string& method, const Json& params) {
  return state.engine.request(method, params, [&state] {
    std::optional<std::string> enginePython;
    if (const char* value = std::getenv("TESSALINE_ENGINE_PYTHON")) enginePython = value;
    return engineCandidates(enginePython, state.executableDir);
  });
}

bool isHostOnlyEngineMethod(std::string_view method) {
  // Maps and filing records carry the originals behind placeholders; they never cross to the
  // interface, and a document is only taken in through the host's own commands.
  static constexpr std::array<std::string_view, 8> kHostOnly{
      "privacy.exportMap", "privacy.loadMap", "privacy.restore", "document.process",
      "document.submit",   "document.rescan", "document.filing", "document.filed",
  };
  for (std::string_view hostOnly : kHostOnly) {
    if (method == hostOnly) return true;
  }
  return false;
}

}  // namespace tessaline
