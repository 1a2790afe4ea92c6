#pragma once
// Switches that point the host at stand-ins or serve it headless (development and tests only).
// A build made for people leaves them out (TESSALINE_TEST_SWITCHES=OFF) and refuses them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef TESSALINE_TEST_SWITCHES
#define TESSALINE_TEST_SWITCHES 1
#endif

namespace tessaline {

inline constexpr bool kTestSwitches = TESSALINE_TEST_SWITCHES != 0;

// The environment variables among the test switches: the Cognito, provider, update-feed and
// model-hub overrides, the update feed's key, and the engine's test hold on reading.
std::vector<std::string> testSwitchVariables();

// nullopt when the program may start; else the sentence that refuses the first test switch
// found in `args` (the command line without the program) or set in the environment, when
// `compiledIn` is false. `env` returns a variable's value or null when it is unset.
std::optional<std::string> refuseTestSwitches(const std::vector<std::string>& args,
                                              const std::function<const char*(const char*)>& env,
                                              bool compiledIn);

// nullopt when TESSALINE_ENGINE_PYTHON (`value`, null when unset) may be used; else the sentence
// that refuses it. The interpreter it names receives the engine's memory key, so a build for
// people (`compiledIn` false) takes only the full path of a file owned by root or by the person
// running Tessaline that neither its group nor others may write.
std::optional<std::string> refuseEnginePython(const char* value, bool compiledIn);

}  // namespace tessaline
