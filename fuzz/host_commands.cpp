// Calls as the page sends them ({"cmd", "args"} as JSON), read and dispatched by the host over a
// real vault in a temporary folder. Every call must get exactly one reply, an argument error
// before anything runs or the command's own value or failure, and nothing may crash.
//
// Commands that reach beyond this process cannot: no engine is installed, sign-in and the
// providers point at a closed loopback port, dialogs are cancelled, and a call to run a command on
// the person's behalf is never dispatched (a fuzzed command line must never reach a shell).
#include <stdlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "app_state.hpp"
#include "base/json_depth.hpp"
#include "bridge/scripted_dialogs.hpp"
#include "commands/command_error.hpp"
#include "commands/dispatcher.hpp"
#include "commands/registry.hpp"
#include "common/json.hpp"
#include "common/worker_pool.hpp"
#include "startup.hpp"
#include "system/key_store_memory.hpp"

using namespace tessaline;

namespace {

constexpr const char* kClosedPort = "http://127.0.0.1:9";

struct Host {
  Host() {
    for (const char* name : {"TESSALINE_OPENAI_BASE_URL", "TESSALINE_ANTHROPIC_BASE_URL",
                             "TESSALINE_GEMINI_BASE_URL", "TESSALINE_OPENROUTER_BASE_URL"}) {
      setenv(name, kClosedPort, 1);
    }
    unsetenv("TESSALINE_ENGINE_PYTHON");
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    state.dataDir = dir / "data";
    state.authSettings = {"eu-west-1_fuzz", "fuzzclient", std::string(kClosedPort)};
    state.dialogs = std::make_shared<ScriptedDialogs>();
    if (runStartupStep(state, keys)) std::abort();
    dispatcher = std::make_unique<Dispatcher>(state, buildRegistry(), pool);
  }
  ~Host() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  MemoryKeyStore keys;
  AppState state;
  WorkerPool pool{2};
  std::unique_ptr<Dispatcher> dispatcher;
};

// Waits for the one reply of a call; a second reply is a fault.
struct ReplyWait {
  std::mutex mutex;
  std::condition_variable done;
  int replies = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host* host = new Host();  // kept for the whole run; the vault grows as calls add to it
  // Read as the window's bridge reads a call, depth limit included.
  Json message =
      tessaline::base::parseJson<Json>(std::string_view(reinterpret_cast<const char*>(data), size),
                                       {.markAtDepth = 2})
          .value;
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) return 0;
  // A fuzzed command line must never reach a shell.
  if (message["cmd"] == "command_run") return 0;
  Json args = message.contains("args") ? message["args"] : Json::object();

  auto wait = std::make_shared<ReplyWait>();
  host->dispatcher->dispatch(
      message["cmd"].get<std::string>(), std::move(args), [wait](bool ok, Json value) {
        // A failure is a {code, message} object or a plain string.
        if (!ok && !value.is_string() &&
            !(value.is_object() && value.contains("code") && value.contains("message"))) {
          std::abort();
        }
        std::lock_guard lock(wait->mutex);
        if (++wait->replies > 1) std::abort();
        wait->done.notify_all();
      });
  std::unique_lock lock(wait->mutex);
  wait->done.wait(lock, [&] { return wait->replies > 0; });
  return 0;
}
