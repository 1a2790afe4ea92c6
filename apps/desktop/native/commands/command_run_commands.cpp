// Judging and running a suggested command: the judgement is the host's, from what the shell will
// run, so the card and the run agree on one reading; the run is on a worker thread so the window
// stays responsive for the two minutes it may take.
#include "command_runner/command_risk.hpp"
#include "command_runner/command_runner.hpp"
#include "commands/registry.hpp"

namespace tessaline {

void registerCommandRunCommands(Registry& registry) {
  registry.add("command_assess", [](AppState&, const Args& args) {
    const CommandRisk risk = assessCommand(args.text("command"));
    return Json{{"level", riskLevelName(risk.level)},
                {"reason", risk.reason ? Json(*risk.reason) : Json(nullptr)}};
  });
  registry.add("command_run", [](AppState&, const Args& args) {
    const CommandResult result = runCommand(args.text("command"));
    return Json{{"exitCode", result.exitCode ? Json(*result.exitCode) : Json(nullptr)},
                {"output", result.output},
                {"truncated", result.truncated},
                {"timedOut", result.timedOut}};
  });
}

}  // namespace tessaline
