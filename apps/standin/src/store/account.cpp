#include "store/account.hpp"

#include "catalogue/legal_documents.hpp"

namespace standin {

namespace {

nlohmann::json nullable(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::optional<std::string> read_nullable(const nlohmann::json& stored, const char* field) {
  auto it = stored.find(field);
  if (it == stored.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool is_plan(const std::string& plan) {
  return plan == "free" || plan == "beta" || plan == "pro" || plan == "enterprise";
}

bool byok_allowed(const std::string& plan) {
  return plan != "free";
}

bool consent_current(const Account& account) {
  return account.termsVersion == kTermsVersion && account.privacyVersion == kPrivacyVersion;
}

nlohmann::json account_wire(const Account& account) {
  return {
      {"id", account.id},
      {"email", account.email},
      {"displayName", account.displayName},
      {"occupation", nullable(account.occupation)},
      {"occupationId", nullable(account.occupationId)},
      {"jurisdiction", nullable(account.jurisdiction)},
      {"jurisdictionRegion", nullable(account.jurisdictionRegion)},
      {"onboardedAt", nullable(account.onboardedAt)},
      {"status", account.status},
      {"plan", account.plan},
  };
}

nlohmann::json account_response(const Account& account, long long free_credit_micros) {
  return {
      {"account", account_wire(account)},
      {"limits",
       {{"freeCreditMicros", free_credit_micros}, {"byokAllowed", byok_allowed(account.plan)}}},
      {"consentRequired", !consent_current(account)},
  };
}

nlohmann::json account_stored(const Account& account) {
  nlohmann::json stored = account_wire(account);
  stored["createdAt"] = account.createdAt;
  stored["termsVersion"] = nullable(account.termsVersion);
  stored["privacyVersion"] = nullable(account.privacyVersion);
  stored["consentedAt"] = nullable(account.consentedAt);
  stored["consentAppVersion"] = nullable(account.consentAppVersion);
  stored["creditRemainingMicros"] = account.creditRemainingMicros;
  stored["lifetimeCostMicros"] = account.lifetimeCostMicros;
  stored["externalAnswers"] = account.externalAnswers;
  stored["externalInputTokens"] = account.externalInputTokens;
  stored["externalOutputTokens"] = account.externalOutputTokens;
  stored["searchDay"] = account.searchDay;
  stored["searchesToday"] = account.searchesToday;
  return stored;
}

Account account_from_stored(const nlohmann::json& stored) {
  Account account;
  account.id = stored.at("id").get<std::string>();
  account.email = stored.value("email", "");
  account.displayName = stored.value("displayName", "");
  account.occupation = read_nullable(stored, "occupation");
  account.occupationId = read_nullable(stored, "occupationId");
  account.jurisdiction = read_nullable(stored, "jurisdiction");
  account.jurisdictionRegion = read_nullable(stored, "jurisdictionRegion");
  account.onboardedAt = read_nullable(stored, "onboardedAt");
  account.status = stored.value("status", "active");
  account.plan = stored.value("plan", "beta");
  account.createdAt = stored.value("createdAt", "");
  account.termsVersion = read_nullable(stored, "termsVersion");
  account.privacyVersion = read_nullable(stored, "privacyVersion");
  account.consentedAt = read_nullable(stored, "consentedAt");
  account.consentAppVersion = read_nullable(stored, "consentAppVersion");
  account.creditRemainingMicros = stored.value("creditRemainingMicros", 0LL);
  account.lifetimeCostMicros = stored.value("lifetimeCostMicros", 0LL);
  account.externalAnswers = stored.value("externalAnswers", 0LL);
  account.externalInputTokens = stored.value("externalInputTokens", 0LL);
  account.externalOutputTokens = stored.value("externalOutputTokens", 0LL);
  account.searchDay = stored.value("searchDay", "");
  account.searchesToday = stored.value("searchesToday", 0LL);
  return account;
}

}  // namespace standin
