#pragma once
// A folder laid out like an installed host, with the scripted fake engine (or the real one)
// placed where the host looks for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app_state.hpp"
#include "commands/command_error.hpp"
#include "engine/engine_client.hpp"

namespace tessaline::engine_testing {

namespace fs = std::filesystem;

inline fs::path binDir() {
  return TESSALINE_BIN_DIR;
}
inline fs::path fakeEngine() {
  return binDir() / "fake_engine";
}

// True once `pid` has been waited for: a child left unreaped still answers waitid.
inline bool reaped(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
         errno == ECHILD;
}

inline bool eventuallyReaped(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    if (reaped(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TESSALINE_ENGINE_PYTHON");
    std::string pattern = (fs::temp_directory_path() / "tessaline-engine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    exeDir_ = root_ / "bin";
    fs::create_directories(exeDir_);
    state_ = std::make_unique<AppState>();
    state_->executableDir = exeDir_;
  }

  void TearDown() override {
    ::unsetenv("TESSALINE_ENGINE_PYTHON");
    state_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Puts `engine` where the host looks for a standalone engine beside its executable.
  void installBesideExecutable(const fs::path& engine = fakeEngine()) {
    fs::create_symlink(engine, exeDir_ / "tessaline-engine");
  }

  Json request(const std::string& method, const Json& params = Json::object()) {
    return engineRequest(state_->engine, method, params);
  }

  // The command error a request fails with; fails the test when it succeeds.
  CommandError failure(const std::string& method, const Json& params = Json::object()) {
    try {
      Json result = request(method, params);
      ADD_FAILURE() << method << " answered " << result.dump();
    } catch (const CommandError& e) {
      return e;
    }
    return CommandError("", "");
  }

  pid_t enginePid() {
    auto pid = state_->engine.runningPid();
    EXPECT_TRUE(pid.has_value());
    return pid.value_or(0);
  }

  fs::path root_;
  fs::path exeDir_;
  std::unique_ptr<AppState> state_;
};

inline constexpr const char* kUnavailable =
    "The local processing engine did not respond. Restart Tessaline and try again.";
inline constexpr const char* kNotInstalled =
    "The local reading engine is not installed with this copy of Tessaline.";
inline constexpr const char* kCouldNotComplete = "The local engine could not complete that.";

}  // namespace tessaline::engine_testing
