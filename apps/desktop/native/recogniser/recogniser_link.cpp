#include "recogniser/recogniser_link.hpp"

#include "app_state.hpp"
#include "engine/engine_client.hpp"

namespace tessaline {

namespace {

std::optional<std::pair<std::string, Json>> loadRequest(AppState& state) {
  auto folder = installedRecogniser(state.recogniser, state.dataDir);
  if (!folder) return std::nullopt;
  return std::make_pair(std::string(kRecogniserLoadMethod),
                        Json{{"directory", std::filesystem::absolute(*folder).string()}});
}

}  // namespace

EngineSlot::Greeting recogniserGreeting(AppState& state) {
  return [&state] { return loadRequest(state); };
}

void tellRunningEngine(AppState& state) {
  if (!state.engine.runningPid()) return;
  auto request = loadRequest(state);
  if (!request) return;
  try {
    engineRequest(state, request->first, request->second);
  } catch (...) {
  }
}

}  // namespace tessaline
