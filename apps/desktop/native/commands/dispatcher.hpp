#pragma once
// Dispatch of one call: find the command, run it where it runs, send one reply.
#include <functional>
#include <string>

#include "commands/command_value.hpp"
#include "commands/registry.hpp"
#include "common/json.hpp"

namespace tessaline {

struct AppState;
class WorkerPool;

// ok: the command's value; !ok: the failure value (the {code, message} object, or the plain
// string of an argument error or an unknown command).
using Reply = std::function<void(bool ok, CommandValue value)>;

class Dispatcher {
 public:
  Dispatcher(AppState& state, Registry registry, WorkerPool& pool)
      : state_(state), registry_(std::move(registry)), pool_(pool) {}

  // Call on the thread that runs synchronous commands (the main thread). Sync commands reply
  // before this returns; Task commands reply later from a worker thread.
  void dispatch(const std::string& name, Json args, Reply reply);

  // Runs a command's handler and turns its outcome into a reply (any thread).
  static void runHandler(const Command& command, AppState& state, const Args& args,
                         const Reply& reply);

 private:
  AppState& state_;
  Registry registry_;
  WorkerPool& pool_;
};

}  // namespace tessaline
