/*
 * Builds one set of options from the environment and the command line, or throws
 * `std::invalid_argument` with a message that says what to correct. Environment values for Cognito
 * and the data file are read first, so a flag for the same setting replaces them; the upstream
 * settings come from the environment alone. A flag's own value is checked as it is read, whereas
 * the Cognito settings are checked after the loop, when both sources have been heard.
 */
#include "service_options.hpp"

#include <stdexcept>

#include "net/http_fetch.hpp"
#include "store/account.hpp"

namespace standin {

namespace {

// Both limits are inclusive. `std::stoll` stops at the first character it cannot use, so `used`
// must reach the end of the text: "80x" gives 80 with `used` 2 against a size of 3, and is
// refused.
long long parseNumber(const std::string& flag, const std::string& text, long long low,
                      long long high) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    // Text that is no number, or too large for `long long`, makes `stoll` throw. That is swallowed
    // so that every bad value ends in the same message below, naming the flag and its range.
    if (used == text.size() && value >= low && value <= high) return value;
  } catch (const std::exception&) {
  }
  throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(low) + " to " +
                              std::to_string(high) + ".");
}

}  // namespace

// The defaults and ranges in this text are written by hand. A change to a limit or default in the
// parsing below has to be repeated here.
std::string usageText() {
  return R"(tessaline-standin: a local stand-in of the Tessaline service, for development and tests.
It is not the production service.

  --port N                  listen on 127.0.0.1:N (default 8080; 0 picks a free port)
  --cognito-endpoint URL    Cognito address (env TESSALINE_COGNITO_ENDPOINT); default: AWS
  --user-pool-id ID         Cognito user pool (env TESSALINE_COGNITO_USER_POOL_ID)
  --client-id ID            Cognito app client (env TESSALINE_COGNITO_CLIENT_ID)
  --data-file PATH          keep accounts in this JSON file (env TESSALINE_STANDIN_DATA_FILE)
  --search-results PATH     serve web search from this JSON list of {title, url, snippet}
  --updates DIR             serve the update feed and its archives from DIR under /updates
  --free-credit-micros N    free AI credit of a new account (default 5000000)
  --plan PLAN               plan of a new account: free, beta, pro or enterprise (default beta)
  --heartbeat-seconds N     pause between heartbeats on a quiet stream, 1 to 15 (default 10)
  --answer-pace-ms N        pause between streamed pieces of an offline answer (default 30)
  --test-controls           enable the /test/ calls that steer the next answer and set credit
  --close-deletes-sign-in   closing an account also deletes its user from cognito-local
  --cognito-front           serve /cognito/: cognito-local, with a new sign-up code on
                            ResendConfirmationCode (which cognito-local lacks)

Environment: TESSALINE_STANDIN_UPSTREAM names an OpenAI-compatible endpoint to forward answers
to, with its key in TESSALINE_STANDIN_UPSTREAM_KEY and model in TESSALINE_STANDIN_UPSTREAM_MODEL
(default gpt-4o-mini). Without it, answers come from the offline answerer.
)";
}

// `args` must not include the program name, since the first element is already read as a flag.
// `env` gives an empty string for a variable that is not set, and an empty one is treated the same
// way.
StandinOptions parseOptions(const std::vector<std::string>& args,
                            const std::function<std::string(const std::string&)>& env) {
  StandinOptions options;
  options.cognito.endpoint = env("TESSALINE_COGNITO_ENDPOINT");
  options.cognito.userPoolId = env("TESSALINE_COGNITO_USER_POOL_ID");
  options.cognito.clientId = env("TESSALINE_COGNITO_CLIENT_ID");
  if (!env("TESSALINE_STANDIN_DATA_FILE").empty()) {
    options.dataFile = env("TESSALINE_STANDIN_DATA_FILE");
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Moves `i` onto the value, so the loop's own step lands on the next flag: for "--port 0
    // --test-controls", `i` goes 0, 1, then 2. Call it once per flag. The next argument is taken
    // whatever it looks like, so "--data-file --port" stores "--port" as the path. `flag` refers
    // to the element itself and still names the right option after `i` has moved.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value.");
      return args[++i];
    };
    if (flag == "--port") {
      options.port = static_cast<int>(parseNumber(flag, value(), 0, 65535));
    } else if (flag == "--cognito-endpoint") {
      options.cognito.endpoint = value();
    } else if (flag == "--user-pool-id") {
      options.cognito.userPoolId = value();
    } else if (flag == "--client-id") {
      options.cognito.clientId = value();
    } else if (flag == "--data-file") {
      options.dataFile = value();
    } else if (flag == "--search-results") {
      options.searchResults = value();
    } else if (flag == "--updates") {
      options.updatesFolder = value();
      // Checked at startup, so a mistyped folder stops the program here and not at the first
      // update request.
      if (!std::filesystem::is_directory(*options.updatesFolder)) {
        throw std::invalid_argument("--updates needs an existing folder.");
      }
    } else if (flag == "--free-credit-micros") {
      // Kept as `long long`: the upper limit does not fit a 32-bit `int`.
      options.freeCreditMicros = parseNumber(flag, value(), 0, 1'000'000'000'000LL);
    } else if (flag == "--plan") {
      options.defaultPlan = value();
      if (!isPlan(options.defaultPlan)) {
        throw std::invalid_argument("--plan must be free, beta, pro or enterprise.");
      }
    } else if (flag == "--heartbeat-seconds") {
      // Given in seconds but kept in milliseconds: 10 becomes 10000. The range is checked before
      // multiplying, so the result is at most 15000.
      options.heartbeatMs = static_cast<int>(parseNumber(flag, value(), 1, 15)) * 1000;
    } else if (flag == "--answer-pace-ms") {
      options.answerPaceMs = static_cast<int>(parseNumber(flag, value(), 0, 5000));
    } else if (flag == "--test-controls") {
      options.testControls = true;
    } else if (flag == "--close-deletes-sign-in") {
      options.closeDeletesSignIn = true;
    } else if (flag == "--cognito-front") {
      options.cognitoFront = true;
    } else {
      // Stray words end here too, as there are no positional arguments. A misspelt flag therefore
      // stops the start instead of leaving a default quietly in force.
      throw std::invalid_argument("Unknown option " + flag + ". See --help.");
    }
  }
  // An empty value given by flag also fails here, even if the environment had supplied a good one,
  // because the flag has replaced it.
  if (options.cognito.userPoolId.empty() || options.cognito.clientId.empty()) {
    throw std::invalid_argument(
        "The Cognito user pool and app client are needed to verify sign-ins: set "
        "TESSALINE_COGNITO_USER_POOL_ID and TESSALINE_COGNITO_CLIENT_ID (or --user-pool-id and "
        "--client-id).");
  }
  // A check of shape only: "eu-west-1_AbC123" passes, "eu-west-1" fails for want of an underscore,
  // and any id with a slash fails.
  if (options.cognito.userPoolId.find('/') != std::string::npos ||
      options.cognito.userPoolId.find('_') == std::string::npos) {
    throw std::invalid_argument(
        "The Cognito user pool id looks like region_name, such as "
        "eu-west-1_AbC123.");
  }
  // An empty endpoint is allowed and stands for AWS itself.
  if (!options.cognito.endpoint.empty() && !isPermittedUrl(options.cognito.endpoint)) {
    throw std::invalid_argument(
        "The Cognito endpoint must use https unless it is on this computer (127.0.0.1).");
  }
  const std::string upstream = env("TESSALINE_STANDIN_UPSTREAM");
  // With no upstream address, its key and model variables are not even read, and
  // `options.upstream` is left as it was.
  if (!upstream.empty()) {
    if (!isPermittedUrl(upstream)) {
      throw std::invalid_argument(
          "TESSALINE_STANDIN_UPSTREAM must use https unless it is on this computer.");
    }
    const std::string model = env("TESSALINE_STANDIN_UPSTREAM_MODEL");
    options.upstream = UpstreamSettings{upstream, env("TESSALINE_STANDIN_UPSTREAM_KEY"),
                                        model.empty() ? "gpt-4o-mini" : model};
  }
  return options;
}

}  // namespace standin
