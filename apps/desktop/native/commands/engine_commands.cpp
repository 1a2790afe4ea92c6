#include "commands/command_error.hpp"
#include "commands/registry.hpp"
#include "engine/engine_client.hpp"

namespace tessaline {

void registerEngineCommands(Registry& registry) {
  // The interface's pass-through to the engine: any method but the host's own, sent as given.
  registry.add("engine_request", Runs::Sync, [](AppState& state, const Args& args) -> Json {
    std::string method = args.text("method");
    const Json& params = args.any("params");
    if (isHostOnlyEngineMethod(method)) throw CommandError("not_permitted", kNotPermittedMessage);
    return engineRequest(state, method, params);
  });
}

}  // namespace tessaline
