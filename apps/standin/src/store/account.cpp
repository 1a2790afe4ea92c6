/*
 * Converts an account to JSON and back, and decides what its plan and accepted document versions
 * allow. The forms build on each other: accountWire() makes the base object, accountResponse()
 * wraps it with limits and the consent flag, and accountStored() adds usage and consent details
 * for the file. A field added to the wire form therefore reaches the file too, and
 * accountFromStored() has to read it back under the same key.
 */
#include "store/account.hpp"

#include "catalogue/legal_documents.hpp"

namespace standin {

namespace {

// An absent value becomes an explicit null, so the key is present in the output either way.
nlohmann::json nullable(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// A missing key, a null and a value of another type all read as absent, without throwing.
std::optional<std::string> readNullable(const nlohmann::json& stored, const char* field) {
  auto it = stored.find(field);
  if (it == stored.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool isPlan(const std::string& plan) {
  return plan == "free" || plan == "beta" || plan == "pro" || plan == "enterprise";
}

// Refuses only "free", so an unknown plan name passes; isPlan() is the check for valid names.
bool byokAllowed(const std::string& plan) {
  return plan != "free";
}

bool consentCurrent(const Account& account) {
  // An empty optional equals no version, so a new account is not current. Versions are compared
  // for equality, not by age.
  return account.termsVersion == kTermsVersion && account.privacyVersion == kPrivacyVersion;
}

nlohmann::json accountWire(const Account& account) {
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

nlohmann::json accountResponse(const Account& account, long long freeCreditMicros) {
  return {
      {"account", accountWire(account)},
      {"limits",
       {{"freeCreditMicros", freeCreditMicros}, {"byokAllowed", byokAllowed(account.plan)}}},
      {"consentRequired", !consentCurrent(account)},
  };
}

nlohmann::json accountStored(const Account& account) {
  nlohmann::json stored = accountWire(account);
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

// Only the id is required: at() throws when it is missing. Other missing fields take the defaults
// given here, so an entry without a plan becomes "beta" whatever default the store was given. A
// wrong type in a value() field throws as well.
Account accountFromStored(const nlohmann::json& stored) {
  Account account;
  account.id = stored.at("id").get<std::string>();
  account.email = stored.value("email", "");
  account.displayName = stored.value("displayName", "");
  account.occupation = readNullable(stored, "occupation");
  account.occupationId = readNullable(stored, "occupationId");
  account.jurisdiction = readNullable(stored, "jurisdiction");
  account.jurisdictionRegion = readNullable(stored, "jurisdictionRegion");
  account.onboardedAt = readNullable(stored, "onboardedAt");
  account.status = stored.value("status", "active");
  account.plan = stored.value("plan", "beta");
  account.createdAt = stored.value("createdAt", "");
  account.termsVersion = readNullable(stored, "termsVersion");
  account.privacyVersion = readNullable(stored, "privacyVersion");
  account.consentedAt = readNullable(stored, "consentedAt");
  account.consentAppVersion = readNullable(stored, "consentAppVersion");
  // The LL suffix sets the type that value() returns. With a plain 0 it would be int, and
  // 3000000000 would not fit.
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
