// Reply bodies from Amazon Cognito and the model providers, read as the host reads them. The
// first byte picks the provider and the status; the rest is the body. Beyond not crashing, a
// provider's words must never carry the person's key into a message, and a streamed answer
// passes on exactly the text it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "auth/cognito_call.hpp"
#include "own_keys/chat_stream.hpp"
#include "own_keys/key_check.hpp"
#include "own_keys/own_key_completion.hpp"
#include "own_keys/provider_call.hpp"

using namespace tessaline;

namespace {

constexpr const char* kKey = "sk-fuzz-0123456789abcdef";

bool carriesKey(const std::string& text) {
  return text.find(kKey) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const OwnKeyProvider provider = kOwnKeyProviders[data[0] % kOwnKeyProviders.size()];
  static constexpr long kStatuses[] = {200, 400, 401, 402, 403, 404, 429, 500, 503, 302};
  const long status = kStatuses[(data[0] / 4) % std::size(kStatuses)];
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Json json = Json::parse(body, nullptr, false);

  // Cognito: a refusal and an InitiateAuth reply.
  refusalProblem(json);
  try {
    readAuthenticationResult(json);
  } catch (const SignInError&) {
  }

  // Providers: a failed reply, a model list and a completion.
  const OwnKeyProblem problem = judgeFailure(status, body, kKey);
  if (carriesKey(problem.detail) || carriesKey(ownKeyProblemMessage(provider, problem, "m"))) {
    std::abort();
  }
  if (!json.is_discarded()) {
    try {
      chatModelsOf(provider, json);
    } catch (const OwnKeyFailure&) {
    }
    try {
      readCompletion(provider, json, "saved-model");
    } catch (const OwnKeyFailure&) {
    }
  }
  // A streamed answer of the person's own server, cut into pieces where the first byte says.
  ChatStreamReader reader;
  const std::size_t cut = 1 + data[0] % 13;
  std::string passed;
  for (std::size_t at = 0; at < body.size(); at += cut) passed += reader.feed(body.substr(at, cut));
  passed += reader.finish();
  if (passed != reader.text()) std::abort();
  return 0;
}
