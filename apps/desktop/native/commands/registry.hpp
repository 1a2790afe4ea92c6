#pragma once
// The command table: every command of the bridge's table (commands/bridge_contract.hpp) with
// how it runs and its handler. A family adds handlers by name only; how a command runs and what
// it takes come from the table.
#include <functional>
#include <map>
#include <string>

#include "commands/args.hpp"
#include "commands/bridge_contract.hpp"
#include "commands/command_value.hpp"
#include "common/json.hpp"

namespace tessaline {

struct AppState;

// A handler reads its arguments first (argument errors end the call before anything runs),
// then does its work; it fails by throwing CommandError.
using Handler = std::function<CommandValue(AppState&, const Args&)>;
// A handler that answers later (the native confirm dialog); `reply(ok, value)`.
using AsyncHandler =
    std::function<void(AppState&, const Args&, std::function<void(bool, Json)> reply)>;

struct Command {
  const ContractCommand* contract = nullptr;
  Runs runs = Runs::Sync;
  Handler handler;
  AsyncHandler asyncHandler;  // set instead of handler for replies that come later
};

class Registry {
 public:
  // Every command of `contract`; each answers "not available yet" until its handler is added.
  explicit Registry(const BridgeContract& contract = bridgeContract());

  // Throws std::logic_error for a name the table does not list, or one added twice.
  void add(const std::string& name, Handler handler);
  void addAsync(const std::string& name, AsyncHandler handler);
  const Command* find(const std::string& name) const;
  // Whether a family gave the command its handler.
  bool handled(const std::string& name) const;

 private:
  Command& slot(const std::string& name);

  std::map<std::string, Command> commands_;
  std::map<std::string, bool> handled_;
};

// Every command of the host.
Registry buildRegistry(const BridgeContract& contract = bridgeContract());

// Each family adds its handlers.
void registerInstallationCommands(Registry& registry);
void registerStorageCommands(Registry& registry);
void registerEngineCommands(Registry& registry);
void registerChatCommands(Registry& registry);
void registerDocumentCommands(Registry& registry);
void registerAuthCommands(Registry& registry);
void registerOwnKeyCommands(Registry& registry);
void registerCommandRunCommands(Registry& registry);
void registerExportCommands(Registry& registry);
void registerDialogCommands(Registry& registry);
void registerDesktopCommands(Registry& registry);
void registerRecogniserCommands(Registry& registry);

}  // namespace tessaline
