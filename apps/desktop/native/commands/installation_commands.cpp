/*
 * Adds two commands that ignore their arguments: one answers a fixed name, the other what
 * installationIdentity gives for the data folder.
 */
#include "app_state.hpp"
#include "commands/registry.hpp"
#include "system/installation_identity.hpp"

namespace tessaline {

void registerInstallationCommands(Registry& registry) {
  registry.add("global_scope_name", [](AppState&, const Args&) -> Json { return "global"; });
  registry.add("installation_identity", [](AppState& state, const Args&) -> Json {
    return installationIdentity(state.dataDir);
  });
}

}  // namespace tessaline
