#include "routes/service_context.hpp"

#include "http/api_error.hpp"
#include "http/json_io.hpp"

namespace standin {

Identity ServiceContext::authenticate(const httplib::Request& req) {
  return verifier->verify(TokenVerifier::bearer_token(req.get_header_value("Authorization")));
}

std::optional<Identity> ServiceContext::authenticate_optional(const httplib::Request& req) {
  if (!req.has_header("Authorization")) return std::nullopt;
  return authenticate(req);
}

Account ServiceContext::account_of(const Identity& identity) {
  return store->get_or_create(identity.subject, identity.email);
}

Account ServiceContext::consented_account_of(const Identity& identity) {
  Account account = account_of(identity);
  if (!consent_current(account)) {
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
      reply_error(res, e.status(), e.code(), e.what());
    } catch (const std::exception&) {
      reply_error(res, 500, "internal_error", "Something went wrong on the service.");
    }
  };
}

}  // namespace standin
