// The name recogniser's install: its state, the download from the hub, cancelling it, and an
// install from a folder the person chooses in the native folder dialog. The page hears the
// progress as "recogniser.progress" events and can ask recogniser_state at any time.
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "app_state.hpp"
#include "commands/command_error.hpp"
#include "commands/registry.hpp"
#include "common/test_switches.hpp"
#include "recogniser/hub_address.hpp"
#include "recogniser/recogniser_link.hpp"

namespace tessaline {

namespace {

constexpr const char* kProgressEvent = "recogniser.progress";
// The page is told of progress at most this often; a change of what runs is always told.
constexpr auto kEventInterval = std::chrono::milliseconds(100);

// Emits the state on each change, sparing the page a flood during a fast transfer.
class ProgressTeller {
 public:
  explicit ProgressTeller(AppState& state) : state_(state) {}
  void operator()() {
    Json now = state_.recogniser.state(state_.dataDir);
    const std::string activity = now.value("activity", "");
    const auto at = std::chrono::steady_clock::now();
    {
      std::lock_guard lock(mutex_);
      if (activity == lastActivity_ && at - last_ < kEventInterval) return;
      lastActivity_ = activity;
      last_ = at;
    }
    state_.events.emit(kProgressEvent, now);
  }

 private:
  AppState& state_;
  std::mutex mutex_;
  std::string lastActivity_;
  std::chrono::steady_clock::time_point last_{};
};

std::filesystem::path dataDirOf(const AppState& state) {
  return state.dataDir.value_or(std::filesystem::path());
}

// After an install ends: the engine is pointed at the model, and the page hears the end.
Json finish(AppState& state, bool installed) {
  if (installed) tellRunningEngine(state.engine, state.recogniser, state.dataDir);
  Json now = state.recogniser.state(state.dataDir);
  state.events.emit(kProgressEvent, now);
  return now;
}

}  // namespace

void registerRecogniserCommands(Registry& registry) {
  registry.add("recogniser_state", [](AppState& state, const Args&) -> Json {
    return state.recogniser.state(state.dataDir);
  });

  // Long work on a worker: answers the state once the download has ended, installed or
  // cancelled; a failure is a command error with the person's words (kept in the state too).
  registry.add("recogniser_download", [](AppState& state, const Args&) -> Json {
    ProgressTeller tell(state);
    const std::string base = hubBaseUrl(std::getenv, kTestSwitches);
    bool installed = false;
    try {
      installed = state.recogniser.download(dataDirOf(state), base, [&tell] { tell(); });
    } catch (const base::CodedError&) {
      finish(state, false);
      throw;
    }
    return finish(state, installed);
  });

  registry.add("recogniser_cancel",
               [](AppState& state, const Args&) -> Json { return state.recogniser.cancel(); });

  // Null when the person closed the folder dialog without choosing.
  registry.add("recogniser_install_folder", [](AppState& state, const Args&) -> Json {
    if (!state.dialogs) return nullptr;
    auto folder = state.dialogs->openFolder("Choose the folder that holds the name recogniser");
    if (!folder) return nullptr;
    ProgressTeller tell(state);
    bool installed = false;
    try {
      installed = state.recogniser.installFrom(dataDirOf(state), *folder, [&tell] { tell(); });
    } catch (const base::CodedError&) {
      finish(state, false);
      throw;
    }
    return finish(state, installed);
  });
}

}  // namespace tessaline
