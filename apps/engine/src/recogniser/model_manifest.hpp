#pragma once
// The recogniser's manifest, shared with the host (packages/contracts/src/recogniser/
// recogniserModel.json, compiled in): the hub model the host installs, and the sentences a scan
// carries while the recogniser cannot help, which the screens recognise by their words.
#include <string>

namespace engine::recogniser {

struct ModelManifest {
  std::string name;      // "owner/model" on the hub
  std::string revision;  // the pinned commit
  std::string absentNote;
  std::string loadingNote;
  std::string failedNote;
};

// Read once from the compiled-in text; any thread.
const ModelManifest& modelManifest();

}  // namespace engine::recogniser
