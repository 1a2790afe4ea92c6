#include "app_state.hpp"
#include "commands/bridge_contract.hpp"
#include "commands/command_error.hpp"
#include "commands/registry.hpp"
#include "engine/engine_client.hpp"

namespace tessaline {

namespace {

constexpr const char* kNotPermittedMessage =
    "That is not something the app asks for from this side.";

// Only the methods the table gives to the interface pass, and nothing the table does not list;
// maps and filing records carry the originals behind placeholders and never cross to the
// interface, and a document is only taken in through the host's own commands.
bool interfaceMaySend(const std::string& method) {
  const ContractEngineMethod* entry = bridgeContract().engineMethod(method);
  return entry != nullptr && entry->callers == "interface";
}

// Methods that read or change what the engine remembers of the signed-in person.
bool touchesMemory(const std::string& method) {
  return method.starts_with("memory.") || method == "context.build";
}

bool someoneSignedIn(AppState& state) {
  auto slot = state.account.take();
  if (!slot) throw vaultError("the vault is busy");
  return slot->value().has_value();
}

}  // namespace

void registerEngineCommands(Registry& registry) {
  // The interface's pass-through to the engine: the interface's own methods, sent as given.
  // The result goes to the page as the engine wrote it (a scan of a long text is large).
  registry.add("engine_request", [](AppState& state, const Args& args) -> CommandValue {
    std::string method = args.text("method");
    Json params = args.any("params");
    if (!interfaceMaySend(method)) throw CommandError("not_permitted", kNotPermittedMessage);
    // A scope's set of known values is the host's to name: the page scanning its own text
    // against it could test guesses at what a place's documents hide.
    if (params.is_object() && params.contains("knownValueSet")) {
      throw CommandError("not_permitted", kNotPermittedMessage);
    }
    // The engine keeps no memory while nobody is signed in; say so before asking it.
    if (touchesMemory(method) && !someoneSignedIn(state)) {
      throw CommandError("signed_out", "Please sign in again.");
    }
    return CommandValue::streamed(engineRequestStream(state.engine, method, std::move(params)));
  });
}

}  // namespace tessaline
