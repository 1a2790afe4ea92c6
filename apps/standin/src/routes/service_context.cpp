/*
 * Turns a request into an account in steps: the bearer token is verified into an identity, the
 * identity finds or creates the account, and the consent check sits on top. Refusals are thrown,
 * and guarded turns them into error replies.
 */
#include "routes/service_context.hpp"

#include "http/api_error.hpp"
#include "http/json_io.hpp"

namespace standin {

Identity ServiceContext::authenticate(const httplib::Request& req) {
  return verifier->verify(TokenVerifier::bearerToken(req.get_header_value("Authorization")));
}

std::optional<Identity> ServiceContext::authenticateOptional(const httplib::Request& req) {
  // Only a missing header means anonymous; a header that is present but empty still goes through
  // verification.
  if (!req.has_header("Authorization")) return std::nullopt;
  return authenticate(req);
}

Account ServiceContext::accountOf(const Identity& identity) {
  return store->getOrCreate(identity.subject, identity.email);
}

Account ServiceContext::consentedAccountOf(const Identity& identity) {
  Account account = accountOf(identity);
  if (!consentCurrent(account)) {
    throw ApiError(403, "consent_required",
                   "Accept the current Terms of Service and Privacy Notice to continue.");
  }
  return account;
}

httplib::Server::Handler guarded(RouteHandler handler) {
  return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    try {
      handler(req, res);
    } catch (const ApiError& e) {
      replyError(res, e.status(), e.code(), e.what());
    } catch (const std::exception&) {
      // The exception's own text is left out, so internal details do not reach the client.
      replyError(res, 500, "internal_error", "Something went wrong on the service.");
    }
  };
}

}  // namespace standin
