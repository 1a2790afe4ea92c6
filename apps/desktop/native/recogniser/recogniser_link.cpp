/*
 * Turns the installed folder into a load request, either when a greeting is asked for or at once
 * for a running engine.
 */
#include "recogniser/recogniser_link.hpp"

#include "engine/engine_client.hpp"

namespace tessaline {

namespace {

std::optional<std::pair<std::string, Json>> loadRequest(
    RecogniserInstall& recogniser, const std::optional<std::filesystem::path>& dataDir) {
  auto folder = installedRecogniser(recogniser, dataDir);
  if (!folder) return std::nullopt;
  // Absolute, so the path means the same from another working directory.
  return std::make_pair(std::string(kRecogniserLoadMethod),
                        Json{{"directory", std::filesystem::absolute(*folder).string()}});
}

}  // namespace

EngineSlot::Greeting recogniserGreeting(RecogniserInstall& recogniser,
                                        const std::optional<std::filesystem::path>& dataDir) {
  // Both references must outlive the greeting. The folder is looked up at each call, so a later
  // install is picked up.
  return [&recogniser, &dataDir] { return loadRequest(recogniser, dataDir); };
}

void tellRunningEngine(EngineSlot& engine, RecogniserInstall& recogniser,
                       const std::optional<std::filesystem::path>& dataDir) {
  if (!engine.runningPid()) return;
  auto request = loadRequest(recogniser, dataDir);
  if (!request) return;
  try {
    engineRequest(engine, request->first, request->second);
  } catch (...) {
  }
}

}  // namespace tessaline
