// Running a suggested command, on a worker thread so the window stays responsive for the two
// minutes it may take.
#include "command_runner/command_runner.hpp"
#include "commands/registry.hpp"

namespace tessaline {

void registerCommandRunCommands(Registry& registry) {
  registry.add("command_run", [](AppState&, const Args& args) {
    const CommandResult result = runCommand(args.text("command"));
    return Json{{"exitCode", result.exitCode ? Json(*result.exitCode) : Json(nullptr)},
                {"output", result.output},
                {"truncated", result.truncated},
                {"timedOut", result.timedOut}};
  });
}

}  // namespace tessaline
