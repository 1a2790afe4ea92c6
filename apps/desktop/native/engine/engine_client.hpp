#pragma once
// The host's one way to call the local engine.
//
// Never call engineRequest while holding the vault lock (withVault): read what is
// needed from the vault, let the lock go, and only then call the engine. A request can wait
// on the engine without limit, and the vault must not be held for that time.
#include <functional>
#include <string>
#include <string_view>

#include "base/text_stream.hpp"
#include "common/json.hpp"

namespace tessaline {

class EngineSlot;

// Sends `method` with `params` to the engine (starting it on first use, from the slot's
// candidates) and returns the
// reply's `result` (null when the reply had none). Fails with an EngineError, which is a
// base::CodedError carrying "engine_not_installed", "engine_unavailable" or "engine_error".
Json engineRequest(EngineSlot& engine, const std::string& method, const Json& params);

// The same for a long request (reading a file): each progress line the engine writes for it
// is passed to `onProgress`, and stopEngineRead can ask the engine to stop it.
Json engineLongRequest(EngineSlot& engine, const std::string& method, const Json& params,
                       const std::function<void(const Json& progress)>& onProgress);

// Asks the engine to stop the long request in flight; false when none is.
bool stopEngineRead(EngineSlot& engine);

// The same, returning the result's JSON text as the engine wrote it, checked but never built
// into a tree, as a stream that reads a long result from the engine's pipe as its consumer runs
// it (see EngineSlot::requestStream): for results that go to the page as they are and can be
// large. `params` is let go once sent. `onProgress`, when given, makes it a long request as
// engineLongRequest's.
base::TextStream engineRequestStream(
    EngineSlot& engine, const std::string& method, Json&& params,
    const std::function<void(const Json& progress)>& onProgress = {});

}  // namespace tessaline
