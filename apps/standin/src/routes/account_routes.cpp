// The account calls: who am I, profile changes, consent and closing the account.
#include "base/trim.hpp"
#include "catalogue/expertise_catalogue.hpp"
#include "catalogue/legal_documents.hpp"
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "knowledge/question_text.hpp"
#include "routes/service_context.hpp"
#include "store/clock.hpp"

namespace standin {

namespace {

constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxOccupation = 120;
constexpr std::size_t kMaxRegion = 60;

// Cuts to at most `limit` bytes without splitting a character.
std::string cut(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return tessaline::base::trimmed(text.substr(0, end));
}

// A trimmed, shortened text; none when it is null, absent or blank.
std::optional<std::string> cleaned(const nlohmann::json& body, const char* field,
                                   std::size_t limit) {
  std::optional<std::string> value = optional_string(body, field);
  if (!value) return std::nullopt;
  std::string text = cut(tessaline::base::trimmed(*value), limit);
  if (text.empty()) return std::nullopt;
  return text;
}

// Applies a `ProfileFields` change; every field is checked before anything changes.
void apply_profile(const nlohmann::json& body, Account& account) {
  const bool has_name = body.contains("displayName");
  std::string name;
  if (has_name) {
    if (!body["displayName"].is_string()) {
      throw invalid_request("The field displayName must be a string.");
    }
    name = cut(tessaline::base::trimmed(body["displayName"].get<std::string>()), kMaxName);
    if (name.empty()) throw invalid_request("A name cannot be blank.");
  }

  const bool has_occupation = body.contains("occupation");
  const std::optional<std::string> occupation = cleaned(body, "occupation", kMaxOccupation);

  const bool has_occupation_id = body.contains("occupationId");
  const std::optional<std::string> occupation_id = optional_string(body, "occupationId");
  if (occupation_id) {
    if (!is_occupation_id_shape(*occupation_id)) {
      throw invalid_request("An occupation id is lower snake case.");
    }
    if (!is_known_occupation(*occupation_id)) {
      throw invalid_request("That occupation is not in the list.");
    }
  }
  if (occupation && occupation_id) {
    throw invalid_request("Pick an occupation from the list or type your own words, not both.");
  }

  const bool has_jurisdiction = body.contains("jurisdiction");
  const std::optional<std::string> jurisdiction = optional_string(body, "jurisdiction");
  if (jurisdiction && !is_jurisdiction(*jurisdiction)) {
    throw invalid_request("The jurisdiction must be IN, US, EU or null.");
  }
  const bool has_region = body.contains("jurisdictionRegion");
  const std::optional<std::string> region = cleaned(body, "jurisdictionRegion", kMaxRegion);

  if (has_name) account.displayName = name;
  // A picked occupation and typed words exclude each other: the one sent last is kept.
  if (has_occupation) {
    account.occupation = occupation;
    if (occupation) account.occupationId.reset();
  }
  if (has_occupation_id) {
    account.occupationId = occupation_id;
    if (occupation_id) account.occupation.reset();
  }
  if (has_jurisdiction) account.jurisdiction = jurisdiction;
  if (has_region) account.jurisdictionRegion = region;
  // A region means nothing without the place it is in.
  if (!account.jurisdiction) account.jurisdictionRegion.reset();
  // Any answer to the onboarding questions, an empty one included, marks them as asked.
  if (!account.onboardedAt) account.onboardedAt = now_rfc3339();
}

}  // namespace

void register_account_routes(httplib::Server& server, ServiceContext& context) {
  server.Get("/auth/me", guarded([&context](const httplib::Request& req, httplib::Response& res) {
               const Account account = context.account_of(context.authenticate(req));
               reply_json(res, 200, account_response(account, context.store->free_credit_micros()));
             }));

  server.Patch(
      "/auth/me", guarded([&context](const httplib::Request& req, httplib::Response& res) {
        const Identity identity = context.authenticate(req);
        const nlohmann::json body = parse_object_body(req);
        context.consented_account_of(identity);
        const Account account =
            context.store->update(identity.subject, identity.email,
                                  [&body](Account& stored) { apply_profile(body, stored); });
        reply_json(res, 200, account_response(account, context.store->free_credit_micros()));
      }));

  server.Delete("/auth/me",
                guarded([&context](const httplib::Request& req, httplib::Response& res) {
                  const Identity identity = context.authenticate(req);
                  context.store->remove(identity.subject);
                  res.status = 204;
                }));

  server.Post(
      "/auth/consent", guarded([&context](const httplib::Request& req, httplib::Response& res) {
        const Identity identity = context.authenticate(req);
        const nlohmann::json body = parse_object_body(req);
        const std::string terms = required_string(body, "termsVersion");
        const std::string privacy = required_string(body, "privacyVersion");
        if (optional_bool(body, "confirmedAdult") != true) {
          throw invalid_request("Consent needs confirmedAdult set to true.");
        }
        optional_string(body, "installationId");  // checked for its type only
        const std::string app_version = req.get_header_value("x-tessaline-version");
        const Account account =
            context.store->update(identity.subject, identity.email, [&](Account& stored) {
              stored.termsVersion = terms;
              stored.privacyVersion = privacy;
              stored.consentedAt = now_rfc3339();
              stored.consentAppVersion =
                  app_version.empty() ? std::nullopt : std::optional(app_version);
            });
        reply_json(res, 200, account_response(account, context.store->free_credit_micros()));
      }));
}

}  // namespace standin
