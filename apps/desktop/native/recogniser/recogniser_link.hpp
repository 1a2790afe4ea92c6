#pragma once
// The name recogniser between the host and the engine: every engine started is pointed at the
// installed model ("recogniser.load"), and so is the running one once an install finishes, so
// a model installed once is used from then on.
#include <filesystem>
#include <optional>

#include "engine/engine_slot.hpp"
#include "recogniser/recogniser_install.hpp"

namespace tessaline {

inline constexpr const char* kRecogniserLoadMethod = "recogniser.load";

// The greeting of every engine started (see EngineSlot::setGreeting): "recogniser.load" with
// the installed folder, or none while the model is not installed.
EngineSlot::Greeting recogniserGreeting(RecogniserInstall& recogniser,
                                        const std::optional<std::filesystem::path>& dataDir);

// Points a running engine at the freshly installed model; with no engine running, the next one
// is greeted with it. Failures are the engine's to report through its own status.
void tellRunningEngine(EngineSlot& engine, RecogniserInstall& recogniser,
                       const std::optional<std::filesystem::path>& dataDir);

}  // namespace tessaline
