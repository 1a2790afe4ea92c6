/*
 * Looks for switches meant for tests and words the refusal when this build does not take them.
 * Arguments are checked before variables, and the first hit alone is reported. The environment
 * comes in as a function, so a caller can supply its own.
 */
#include "test_switches.hpp"

#include "own_keys/own_key_provider.hpp"

namespace tessaline {

std::vector<std::string> testSwitchVariables() {
  // TESSALINE_TEST_READ_HOLD is the engine's, which inherits the host's environment.
  std::vector<std::string> names = {"TESSALINE_COGNITO_ENDPOINT", "TESSALINE_UPDATE_ENDPOINT",
                                    "TESSALINE_UPDATE_PUBLIC_KEY", "TESSALINE_TEST_READ_HOLD"};
  for (OwnKeyProvider provider : kOwnKeyProviders) {
    // Taken from the provider list, so a provider added there is covered too.
    names.emplace_back(providerOverrideVariable(provider));
  }
  return names;
}

std::optional<std::string> refuseTestSwitches(const std::vector<std::string>& args,
                                              const std::function<const char*(const char*)>& env,
                                              bool compiledIn) {
  if (compiledIn) return std::nullopt;
  auto refusal = [](const std::string& what, const std::string& remedy) {
    return what +
           " is for development and tests only, and this build of Tessaline does not take it. " +
           remedy;
  };
  for (const std::string& arg : args) {
    if (arg == "--serve" || arg == "--drive") return refusal(arg, "Start Tessaline without it.");
  }
  for (const std::string& name : testSwitchVariables()) {
    // Being set is enough, whatever the value: only a null pointer counts as absent.
    if (env(name.c_str()) != nullptr) {
      return refusal(name, "Unset it and start Tessaline again.");
    }
  }
  return std::nullopt;
}

}  // namespace tessaline
