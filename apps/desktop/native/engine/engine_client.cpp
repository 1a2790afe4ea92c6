/*
 * Hands each call to the EngineSlot together with a candidate list fetched from that same slot for
 * the call, and keeps no state of its own.
 */
#include "engine/engine_client.hpp"

#include "engine/engine_slot.hpp"

namespace tessaline {

Json engineRequest(EngineSlot& engine, const std::string& method, const Json& params) {
  return engine.request(method, params, engine.candidates());
}

Json engineLongRequest(EngineSlot& engine, const std::string& method, const Json& params,
                       const std::function<void(const Json& progress)>& onProgress) {
  return engine.request(method, params, engine.candidates(), onProgress);
}

bool stopEngineRead(EngineSlot& engine) {
  return engine.stopLongRequest();
}

// Taking `params` as an rvalue lets the slot own the tree and release it, instead of the caller
// keeping it alive while the stream runs.
base::TextStream engineRequestStream(EngineSlot& engine, const std::string& method, Json&& params,
                                     const std::function<void(const Json& progress)>& onProgress) {
  return engine.requestStream(method, std::move(params), engine.candidates(), onProgress);
}

}  // namespace tessaline
