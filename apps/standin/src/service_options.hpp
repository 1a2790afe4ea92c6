#pragma once
// The stand-in's settings, from its flags and environment variables.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "answer/upstream_answerer.hpp"
#include "auth/token_verifier.hpp"

namespace standin {

// How the stand-in is run: from its flags, with environment variables as the fallback.
struct StandinOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  bool testControls = false;
  // Closing an account also deletes the person's user in the user pool, as the service does. The
  // call is unsigned, which only cognito-local accepts, so it is off unless asked for.
  bool closeDeletesSignIn = false;
  // Serves /cognito/, a front of cognito-local that answers what it lacks (routes/cognito_front).
  bool cognitoFront = false;
  CognitoSettings cognito;
  std::optional<UpstreamSettings> upstream;
  std::optional<std::filesystem::path> dataFile;
  std::optional<std::filesystem::path> searchResults;
  std::optional<std::filesystem::path> updatesFolder;  // served under /updates
  // As the sign-in screen promises: "Every account starts with $5 of AI credit".
  long long freeCreditMicros = 5'000'000;
  std::string defaultPlan = "beta";
  int heartbeatMs = 10'000;  // the interface expects a sign of life at least every 15 s
  int answerPaceMs = 30;
  std::size_t threads = 256;  // one per open connection, so 100 streams leave room for calls
};

// Reads the flags; `env` looks up an environment variable (empty when unset). Throws
// std::invalid_argument with a sentence saying what is wrong.
StandinOptions parseOptions(const std::vector<std::string>& args,
                            const std::function<std::string(const std::string&)>& env);

// The text printed for --help.
std::string usageText();

}  // namespace standin
