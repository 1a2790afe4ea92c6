/*
 * Posts an AdminDeleteUser call to the configured endpoint and reduces the outcome to one boolean,
 * where false covers a missing endpoint, a failed connection and a refusal alike.
 */
#include "auth/user_pool_admin.hpp"

#include <nlohmann/json.hpp>

#include "net/http_fetch.hpp"

namespace standin {

bool deleteUserPoolUser(const CognitoSettings& settings, const std::string& subject) {
  // With no endpoint nothing is sent; unlike issuerOf, this does not fall back to the regional
  // address.
  if (settings.endpoint.empty() || !isPermittedUrl(settings.endpoint)) return false;
  const nlohmann::json body = {{"UserPoolId", settings.userPoolId}, {"Username", subject}};
  std::string reply;
  const FetchResult result =
      httpPostStreamed(settings.endpoint + "/",
                       {"content-type: application/x-amz-json-1.1",
                        "x-amz-target: AWSCognitoIdentityProviderService.AdminDeleteUser"},
                       body.dump(), 10, [&reply](const std::string& piece) {
                         reply += piece;
                         // False once 65,536 bytes are held, which limits how much of a reply is
                         // kept; the piece is appended before the test.
                         return reply.size() < 65'536;
                       });
  if (!result.reached) return false;
  if (result.status >= 200 && result.status < 300) return true;
  // A user already deleted (a second close after a lost reply) is what was asked for.
  return reply.find("UserNotFoundException") != std::string::npos;
}

}  // namespace standin
