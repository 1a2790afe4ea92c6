#pragma once
// One account of the service and its usage.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace standin {

// One account of the service, keyed by the identity token's subject.
struct Account {
  std::string id;
  std::string email;
  std::string displayName;
  std::optional<std::string> occupation;
  std::optional<std::string> occupationId;
  std::optional<std::string> jurisdiction;
  std::optional<std::string> jurisdictionRegion;
  std::optional<std::string> onboardedAt;
  std::string status = "active";
  std::string plan = "beta";
  std::string createdAt;
  // The legal document versions accepted last, and when.
  std::optional<std::string> termsVersion;
  std::optional<std::string> privacyVersion;
  std::optional<std::string> consentedAt;
  std::optional<std::string> consentAppVersion;
  long long creditRemainingMicros = 0;
  long long lifetimeCostMicros = 0;
  // Answers made with the person's own keys: counts only, never text.
  long long externalAnswers = 0;
  long long externalInputTokens = 0;
  long long externalOutputTokens = 0;
  // Web searches counted against the day's limit.
  std::string searchDay;
  long long searchesToday = 0;
};

bool byokAllowed(const std::string& plan);
bool isPlan(const std::string& plan);

// Whether the current versions of both legal documents have been accepted.
bool consentCurrent(const Account& account);

// The account as the interface reads it.
nlohmann::json accountWire(const Account& account);
// The `AccountResponse`: account, limits and whether consent is still required.
nlohmann::json accountResponse(const Account& account, long long freeCreditMicros);

// The stored form, with everything the service keeps.
nlohmann::json accountStored(const Account& account);
Account accountFromStored(const nlohmann::json& stored);

}  // namespace standin
