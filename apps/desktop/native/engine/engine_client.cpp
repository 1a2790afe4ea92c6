/*
 * Forwards each kind of engine call to the engine slot held in the application state. Requests
 * also carry a callback that works out the programs to try, so the slot decides if and when that
 * list is built.
 */
#include "engine/engine_client.hpp"

#include <cstdlib>
#include <optional>

#include "app_state.hpp"
#include "engine/engine_candidates.hpp"

namespace tessaline {

namespace {

EngineSlot::CandidateList candidatesOf(AppState& state) {
  // Captures state by reference, so the state must outlive the callback. The environment variable
  // is read on each run.
  return [&state] {
    std::optional<std::string> enginePython;
    if (const char* value = std::getenv("TESSALINE_ENGINE_PYTHON")) enginePython = value;
    return engineCandidates(enginePython, state.executableDir);
  };
}

}  // namespace

Json engineRequest(AppState& state, const std::string& method, const Json& params) {
  return state.engine.request(method, params, candidatesOf(state));
}

Json engineLongRequest(AppState& state, const std::string& method, const Json& params,
                       const std::function<void(const Json& progress)>& onProgress) {
  return state.engine.request(method, params, candidatesOf(state), onProgress);
}

bool stopEngineRead(AppState& state) {
  return state.engine.stopLongRequest();
}

base::TextStream engineRequestStream(AppState& state, const std::string& method, Json&& params,
                                     const std::function<void(const Json& progress)>& onProgress) {
  // A named rvalue reference is an lvalue, so std::move is needed to hand the tree over.
  return state.engine.requestStream(method, std::move(params), candidatesOf(state), onProgress);
}

}  // namespace tessaline
