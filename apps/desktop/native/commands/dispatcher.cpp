/*
 * Turns a named call into a reply. The dispatch step finds the command and runs it on the calling
 * thread or posts it to the worker pool; both paths meet in runHandler, which turns a handler's
 * exceptions into failure values.
 */
#include "commands/dispatcher.hpp"

#include <memory>

#include "app_state.hpp"
#include "commands/command_error.hpp"
#include "common/worker_pool.hpp"

namespace tessaline {

void Dispatcher::runHandler(const Command& command, AppState& state, const Args& args,
                            const Reply& reply) {
  try {
    if (command.asyncHandler) {
      command.asyncHandler(state, args, reply);
      return;
    }
    CommandValue value = command.handler(state, args);
    reply(true, std::move(value));
  } catch (const ArgumentError& e) {
    // ArgumentError is itself a std::exception, so it must be caught before the general case to
    // keep its plain string form.
    reply(false, Json(e.what()));
  } catch (const base::CodedError& e) {
    reply(false, commandErrorJson(e));
  } catch (const std::exception&) {
    // An unexpected failure still ends as one command error, never as a dropped reply.
    reply(false, commandErrorJson(vaultError("the command could not be completed")));
  }
}

void Dispatcher::dispatch(const std::string& name, Json args, Reply reply) {
  const Command* command = registry_.find(name);
  if (command == nullptr) {
    reply(false, Json("Command " + name + " not found"));
    return;
  }
  if (command->runs == Runs::Sync) {
    runHandler(*command, state_, Args(name, std::move(args), command->contract), reply);
    return;
  }
  // Shared ownership lets the task outlive this call and be copied without copying the arguments.
  auto owned = std::make_shared<Args>(name, std::move(args), command->contract);
  pool_.post([command, owned, reply = std::move(reply), &state = state_] {
    runHandler(*command, state, *owned, reply);
  });
}

}  // namespace tessaline
