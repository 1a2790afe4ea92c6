// Process start-up, in order: settings, HTTP clients, state and commands, then the window
// (or, with --serve, the headless bridge for tests).
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app_state.hpp"
#include "base/memory_release.hpp"
#include "bridge/recorded_desktop.hpp"
#include "bridge/scripted_dialogs.hpp"
#include "bridge/serve_mode.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/app_config.hpp"
#include "common/test_switches.hpp"
#include "common/worker_pool.hpp"
#include "engine/engine_environment.hpp"
#include "recogniser/recogniser_link.hpp"
#include "startup.hpp"
#include "system/data_dir.hpp"
#include "system/executable_dir.hpp"
#include "system/key_store_secret.hpp"
#include "system/restart.hpp"
#include "updater/semantic_version.hpp"
#include "updater/update_check.hpp"
#include "updater/updater_settings.hpp"
#include "window/window.hpp"

using namespace tessaline;

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto refusal = refuseTestSwitches(arguments, std::getenv, kTestSwitches)) {
    std::cerr << "Tessaline failed to start: " << *refusal << std::endl;
    return 2;
  }
  if (auto refusal = refuseEnginePython(std::getenv("TESSALINE_ENGINE_PYTHON"), kTestSwitches)) {
    std::cerr << "Tessaline failed to start: " << *refusal << std::endl;
    return 2;
  }
  std::optional<std::string> serve;
  std::optional<std::string> drive;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--version") {
      std::cout << kProductName << " " << kAppVersion << std::endl;
      return 0;
    }
    if (arg == "--serve" && i + 1 < argc) {
      serve = argv[++i];
    } else if (arg == "--drive" && i + 1 < argc) {
      drive = argv[++i];
    } else {
      std::cerr << "Tessaline failed to start: unknown argument " << arg << std::endl;
      return 2;
    }
  }

  // A large call's buffers (a long question, its request line) go back to the system when freed
  // rather than staying in the heap at the call's peak.
  base::returnLargeBlocksAtOnce();
  SecretServiceKeyStore keys;
  AppState state;
  state.authSettings = readAuthSettings();
  state.dataDir = applicationDataDirectory();
  // The engine keeps its memory in the signed-in account's folder, under a key of its own; until
  // somebody signs in it keeps none.
  state.engineEnvironmentFor =
      [&keys, dataDir = state.dataDir](const std::optional<std::filesystem::path>& memoryFolder) {
        return engineEnvironment(keys, memoryFolder, dataDir);
      };
  state.engine.setEnvironment(
      [environmentFor = state.engineEnvironmentFor] { return environmentFor(std::nullopt); });
  // Every engine started is pointed at the name recogniser, once it is installed.
  state.engine.setGreeting(recogniserGreeting(state.recogniser, state.dataDir));
  state.executableDir = executableDir();
  WorkerPool pool(4);
  Dispatcher dispatcher(state, buildRegistry(), pool);
  // Started once the vault is open, so no update is offered to a copy that cannot open it.
  UpdateCheck updateCheck(
      pool,
      UpdateCheckSetup{
          readUpdaterSettings(), *parseSemanticVersion(kAppVersion), state.executableDir, nullptr,
          [arguments](const std::filesystem::path& program) { restartAs(program, arguments); }});
  auto startup = [&]() -> std::optional<std::string> {
    auto failure = runStartupStep(state, keys);
    if (!failure) updateCheck.start(std::dynamic_pointer_cast<ChoiceDialog>(state.dialogs));
    return failure;
  };

  if (serve) {
    auto address = parseServeAddress(*serve);
    if (!address) {
      std::cerr << "Tessaline failed to start: --serve takes 127.0.0.1:PORT" << std::endl;
      return 2;
    }
    auto dialogs = std::make_shared<ScriptedDialogs>();
    state.dialogs = dialogs;
    // Serve mode opens no browser and touches no clipboard: it records, for the test to read.
    auto desktop = std::make_shared<RecordedDesktop>();
    state.desktop = desktop;
    if (auto failure = startup()) {
      reportStartupFailure(*failure);
      return 1;
    }
    return runServeMode(*address, state.events, dispatcher, dialogs, desktop);
  }

  std::optional<ServeAddress> driveAddress;
  if (drive) {
    driveAddress = parseServeAddress(*drive);
    if (!driveAddress) {
      std::cerr << "Tessaline failed to start: --drive takes 127.0.0.1:PORT" << std::endl;
      return 2;
    }
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "Tessaline failed to start: there is no display to open the window on "
                 "(try `xvfb-run -a make run`)"
              << std::endl;
    return 1;
  }
  auto reportedStartup = [&]() -> std::optional<std::string> {
    auto failure = startup();
    if (failure) reportStartupFailure(*failure);
    return failure;
  };
  return runWindow(state.dialogs, state.desktop, state.events, dispatcher, reportedStartup,
                   driveAddress);
}
