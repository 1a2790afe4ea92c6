#include "recogniser/model_manifest.hpp"

#include <nlohmann/json.hpp>

namespace engine::recogniser {

extern const char* const kModelManifestJson;

const ModelManifest& modelManifest() {
  static const ModelManifest manifest = [] {
    // The file is part of the build: a malformed one fails the engine's tests, not a person.
    const auto json = nlohmann::json::parse(kModelManifestJson);
    const auto& degraded = json.at("degraded");
    return ModelManifest{json.at("name").get<std::string>(), json.at("revision").get<std::string>(),
                         degraded.at("absent").get<std::string>(),
                         degraded.at("loading").get<std::string>(),
                         degraded.at("failed").get<std::string>()};
  }();
  return manifest;
}

}  // namespace engine::recogniser
