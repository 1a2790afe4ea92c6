#pragma once
// The command table: every command's name, how it runs, and its handler.
#include <functional>
#include <map>
#include <string>

#include "commands/args.hpp"
#include "json.hpp"

namespace tessaline {

struct AppState;

enum class Runs { Sync, Task };

// A handler reads its arguments first (argument errors end the call before anything runs),
// then does its work; it fails by throwing CommandError.
using Handler = std::function<Json(AppState&, const Args&)>;
// A handler that answers later (the native confirm dialog); `reply(ok, value)`.
using AsyncHandler =
    std::function<void(AppState&, const Args&, std::function<void(bool, Json)> reply)>;

struct Command {
  Runs runs = Runs::Sync;
  Handler handler;
  AsyncHandler asyncHandler;  // set instead of handler for replies that come later
};

class Registry {
 public:
  void add(const std::string& name, Runs runs, Handler handler);
  void addAsync(const std::string& name, AsyncHandler handler);
  const Command* find(const std::string& name) const;

 private:
  std::map<std::string, Command> commands_;
};

// Every command of the host, with the window shell's dialog services.
Registry buildRegistry();

// Each family adds its commands; a command left unregistered says it is not available yet.
void registerShellCommands(Registry& registry);
void registerStorageCommands(Registry& registry);
void registerEngineCommands(Registry& registry);
void registerChatCommands(Registry& registry);
void registerDocumentCommands(Registry& registry);
void registerAuthCommands(Registry& registry);
void registerOwnKeyCommands(Registry& registry);
void registerCommandRunCommands(Registry& registry);
void registerExportCommands(Registry& registry);
void registerDialogCommands(Registry& registry);

}  // namespace tessaline
