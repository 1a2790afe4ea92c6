/*
 * Decides whether a build may honour development-only arguments, variables and a chosen Python
 * interpreter. Both checks return a message for the person, or nothing when the start may go on;
 * acting on it is left to the caller. With compiledIn true both let everything pass.
 */
#include "common/test_switches.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "own_keys/own_key_provider.hpp"

namespace tessaline {

std::vector<std::string> testSwitchVariables() {
  // TESSALINE_TEST_READ_HOLD is the engine's, which inherits the host's environment.
  std::vector<std::string> names = {"TESSALINE_COGNITO_ENDPOINT", "TESSALINE_UPDATE_ENDPOINT",
                                    "TESSALINE_UPDATE_PUBLIC_KEY", "TESSALINE_HUB_BASE_URL",
                                    "TESSALINE_TEST_READ_HOLD"};
  for (OwnKeyProvider provider : kOwnKeyProviders) {
    // A provider without an override variable gives an empty name, which is left out.
    if (!providerOverrideVariable(provider).empty())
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
    // Being set is enough: a variable with an empty value still refuses the start. Arguments are
    // checked first, and only the first match is named.
    if (env(name.c_str()) != nullptr) {
      return refusal(name, "Unset it and start Tessaline again.");
    }
  }
  return std::nullopt;
}

std::optional<std::string> refuseEnginePython(const char* value, bool compiledIn) {
  // Null means the variable is unset, which is fine; an empty value goes on and is refused as not
  // a full path.
  if (compiledIn || value == nullptr) return std::nullopt;
  const std::string path = value;
  std::optional<std::string> fault;
  struct stat st {};
  if (path.empty() || path.front() != '/') {
    fault = "it is not a full path";
  } else if (::stat(path.c_str(), &st) != 0) {
    // The stat call in this condition fills st for the branches below, so it must stay ahead of
    // them. It follows symbolic links, so type, owner and mode are those of the target.
    fault = "there is no such file";
  } else if (!S_ISREG(st.st_mode)) {
    fault = "it is not a file";
  } else if (st.st_uid != 0 && st.st_uid != ::getuid()) {
    // Root and the current user are the accepted owners.
    fault = "it belongs to another user";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    // Mode 0755 passes, while 0775 is refused for its group write bit.
    fault = "other users can change it";
  }
  if (!fault) return std::nullopt;
  return "TESSALINE_ENGINE_PYTHON must be the full path of an interpreter that belongs to you or "
         "to the system and that no one else can change, and \"" +
         path + "\" is not: " + *fault + ". Correct it or unset it and start Tessaline again.";
}

}  // namespace tessaline
