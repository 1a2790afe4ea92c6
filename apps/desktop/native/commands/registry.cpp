/*
 * Fills the command table from the contract, then lets each family replace placeholder handlers by
 * name. Both ways of adding go through slot, so an unknown or repeated name ends buildRegistry
 * with an exception. Lookups change nothing.
 */
#include "commands/registry.hpp"

#include <stdexcept>
#include <utility>

#include "commands/command_error.hpp"

namespace tessaline {

Registry::Registry(const BridgeContract& contract) {
  for (const ContractCommand& c : contract.commands) {
    // The entry keeps a pointer into `contract`, which must therefore outlive the registry with
    // its commands unmoved.
    commands_[c.name] = Command{&c, c.runs,
                                [](AppState&, const Args&) -> Json {
                                  throw vaultError("this part of Tessaline is not available yet");
                                },
                                nullptr};
  }
}

Command& Registry::slot(const std::string& name) {
  auto it = commands_.find(name);
  if (it == commands_.end()) throw std::logic_error("command " + name + " is not in the table");
  // Indexing creates a false entry on first use, so the first add passes and the second throws.
  if (handled_[name]) throw std::logic_error("command " + name + " has two handlers");
  handled_[name] = true;
  return it->second;
}

void Registry::add(const std::string& name, Handler handler) {
  Command& command = slot(name);
  command.handler = std::move(handler);
  command.asyncHandler = nullptr;
}

void Registry::addAsync(const std::string& name, AsyncHandler handler) {
  Command& command = slot(name);
  command.handler = nullptr;
  command.asyncHandler = std::move(handler);
}

const Command* Registry::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

// False for a listed command that still has its placeholder, although find returns it.
bool Registry::handled(const std::string& name) const {
  auto it = handled_.find(name);
  return it != handled_.end() && it->second;
}

Registry buildRegistry(const BridgeContract& contract) {
  Registry registry(contract);
  registerInstallationCommands(registry);
  registerStorageCommands(registry);
  registerEngineCommands(registry);
  registerChatCommands(registry);
  registerDocumentCommands(registry);
  registerAuthCommands(registry);
  // Copies the chat_restore handler while registering; placed before registerChatCommands, it
  // would copy the throwing placeholder.
  registerOwnKeyCommands(registry);
  registerCommandRunCommands(registry);
  registerExportCommands(registry);
  registerDialogCommands(registry);
  registerDesktopCommands(registry);
  registerRecogniserCommands(registry);
  return registry;
}

}  // namespace tessaline
