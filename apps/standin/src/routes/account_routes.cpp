// The account calls: who am I, profile changes, consent and closing the account.
#include "auth/user_pool_admin.hpp"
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

// These limits count bytes, not characters, because cut compares them with std::string sizes.
constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxOccupation = 120;
constexpr std::size_t kMaxRegion = 60;

// Cuts to at most `limit` bytes without splitting a character.
std::string cut(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte to be dropped. While it is a UTF-8 continuation byte (10xxxxxx),
  // the cut would fall inside a character, so it moves back. With 3-byte characters and a limit of
  // 80 it goes from 80 to 78 and keeps 26 whole characters.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // Trimmed again because the cut can leave a space at the end.
  return tessaline::base::trimmed(text.substr(0, end));
}

// A trimmed, shortened text; none when it is null, absent or blank.
std::optional<std::string> cleaned(const nlohmann::json& body, const char* field,
                                   std::size_t limit) {
  std::optional<std::string> value = optionalString(body, field);
  if (!value) return std::nullopt;
  // Trimming comes first so that leading spaces do not use up the limit.
  std::string text = cut(tessaline::base::trimmed(*value), limit);
  if (text.empty()) return std::nullopt;
  return text;
}

// Applies a `ProfileFields` change; every field is checked before anything changes.
void applyProfile(const nlohmann::json& body, Account& account) {
  // Each `has` flag separates a field that was left out, which keeps the stored value, from one
  // sent as null, which clears it. The name is the exception: null is refused because it is not a
  // string.
  const bool hasName = body.contains("displayName");
  std::string name;
  if (hasName) {
    if (!body["displayName"].is_string()) {
      throw invalidRequest("The field displayName must be a string.");
    }
    name = cut(tessaline::base::trimmed(body["displayName"].get<std::string>()), kMaxName);
    if (name.empty()) throw invalidRequest("A name cannot be blank.");
  }

  const bool hasOccupation = body.contains("occupation");
  const std::optional<std::string> occupation = cleaned(body, "occupation", kMaxOccupation);

  const bool hasOccupationId = body.contains("occupationId");
  const std::optional<std::string> occupationId = optionalString(body, "occupationId");
  if (occupationId) {
    if (!isOccupationIdShape(*occupationId)) {
      throw invalidRequest("An occupation id is lower snake case.");
    }
    if (!isKnownOccupation(*occupationId)) {
      throw invalidRequest("That occupation is not in the list.");
    }
  }
  // Only two real values clash. Words sent together with a null id, or an id with null words, pass
  // this check.
  if (occupation && occupationId) {
    throw invalidRequest("Pick an occupation from the list or type your own words, not both.");
  }

  const bool hasJurisdiction = body.contains("jurisdiction");
  const std::optional<std::string> jurisdiction = optionalString(body, "jurisdiction");
  if (jurisdiction && !isJurisdiction(*jurisdiction)) {
    throw invalidRequest("The jurisdiction must be IN, US, EU or null.");
  }
  const bool hasRegion = body.contains("jurisdictionRegion");
  const std::optional<std::string> region = cleaned(body, "jurisdictionRegion", kMaxRegion);

  // Assignments start only here, after the last check that can refuse the request, so a refused
  // change leaves the account as it was.
  if (hasName) account.displayName = name;
  // A picked occupation and typed words exclude each other: the one sent last is kept.
  if (hasOccupation) {
    account.occupation = occupation;
    if (occupation) account.occupationId.reset();
  }
  // Runs after the occupation block, yet a null id does not erase words just stored:
  // {"occupation":"Baker","occupationId":null} ends with "Baker" and no id, because only a real id
  // resets the words.
  if (hasOccupationId) {
    account.occupationId = occupationId;
    if (occupationId) account.occupation.reset();
  }
  if (hasJurisdiction) account.jurisdiction = jurisdiction;
  if (hasRegion) account.jurisdictionRegion = region;
  // A region means nothing without the place it is in.
  if (!account.jurisdiction) account.jurisdictionRegion.reset();
  // Any answer to the onboarding questions, an empty one included, marks them as asked.
  if (!account.onboardedAt) account.onboardedAt = nowRfc3339();
}

}  // namespace

// The handlers keep a reference to `context`, so it must outlive the server that runs them.
void registerAccountRoutes(httplib::Server& server, ServiceContext& context) {
  server.Get("/auth/me", guarded([&context](const httplib::Request& req, httplib::Response& res) {
               const Account account = context.accountOf(context.authenticate(req));
               replyJson(res, 200, accountResponse(account, context.store->freeCreditMicros()));
             }));

  server.Patch("/auth/me", guarded([&context](const httplib::Request& req, httplib::Response& res) {
                 const Identity identity = context.authenticate(req);
                 const nlohmann::json body = parseObjectBody(req);
                 context.consentedAccountOf(identity);
                 // The change is applied to the stored account inside update, and a refusal thrown
                 // by applyProfile passes out through it before `stored` has been touched.
                 const Account account = context.store->update(
                     identity.subject, identity.email,
                     [&body](Account& stored) { applyProfile(body, stored); });
                 replyJson(res, 200, accountResponse(account, context.store->freeCreditMicros()));
               }));

  server.Delete("/auth/me",
                guarded([&context](const httplib::Request& req, httplib::Response& res) {
                  const Identity identity = context.authenticate(req);
                  // The sign-in goes first: an account closed with its sign-in left behind
                  // would let the person sign in to a fresh one without having asked to.
                  if (context.options.closeDeletesSignIn &&
                      !deleteUserPoolUser(context.options.cognito, identity.subject)) {
                    // Thrown before the account is removed, so the person still has it and can
                    // repeat the request. With closeDeletesSignIn off, the deletion is not
                    // attempted and the account is removed directly.
                    throw ApiError(502, "sign_in_not_deleted",
                                   "Your sign-in could not be deleted just now. Try again.");
                  }
                  context.store->remove(identity.subject);
                  res.status = 204;
                }));

  // Unlike the profile change, this route does not call consentedAccountOf, since it is the one
  // that records consent.
  server.Post("/auth/consent",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const Identity identity = context.authenticate(req);
                const nlohmann::json body = parseObjectBody(req);
                const std::string terms = requiredString(body, "termsVersion");
                const std::string privacy = requiredString(body, "privacyVersion");
                // A missing value is refused just like false, because an empty optional never
                // equals true.
                if (optionalBool(body, "confirmedAdult") != true) {
                  throw invalidRequest("Consent needs confirmedAdult set to true.");
                }
                optionalString(body, "installationId");  // checked for its type only
                const std::string appVersion = req.get_header_value("x-tessaline-version");
                // Consenting again overwrites the earlier versions and time. Without the version
                // header the stored app version is cleared rather than kept from the previous
                // consent.
                const Account account =
                    context.store->update(identity.subject, identity.email, [&](Account& stored) {
                      stored.termsVersion = terms;
                      stored.privacyVersion = privacy;
                      stored.consentedAt = nowRfc3339();
                      stored.consentAppVersion =
                          appVersion.empty() ? std::nullopt : std::optional(appVersion);
                    });
                replyJson(res, 200, accountResponse(account, context.store->freeCreditMicros()));
              }));
}

}  // namespace standin
