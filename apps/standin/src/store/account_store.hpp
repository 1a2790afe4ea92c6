#pragma once
// The accounts and installations the stand-in keeps, optionally in a file.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "store/account.hpp"

namespace standin {

// What one installation reported about itself, and how often.
struct InstallationRecord {
  std::string platform;
  std::string osVersion;
  std::string appVersion;
  std::optional<std::string> accountId;
  std::string lastSeen;
  long long reports = 0;
};

// Accounts and installation counts. Kept in memory, and, when a file is given, written through
// to it after every change (atomically, by renaming a complete copy into place) so that a
// development service keeps its accounts across restarts.
class AccountStore {
 public:
  // Reads the file when it exists; throws std::runtime_error when it cannot be read, and leaves
  // it untouched, rather than starting empty and overwriting it.
  AccountStore(long long freeCreditMicros, std::string defaultPlan,
               std::optional<std::filesystem::path> file = std::nullopt);

  // The account for `subject`, created on first sight with the free credit.
  Account getOrCreate(const std::string& subject, const std::string& email);
  std::optional<Account> find(const std::string& subject) const;

  // Applies `change` to the account (created first if needed) and stores the result. When
  // `change` throws, nothing is stored.
  Account update(const std::string& subject, const std::string& email,
                 const std::function<void(Account&)>& change);

  // Closes the account: everything kept about it is removed.
  bool remove(const std::string& subject);

  // Takes `costMicros` from the account's credit (never below zero) and adds it to the
  // lifetime cost. An account closed meanwhile is not brought back.
  void charge(const std::string& subject, long long costMicros);

  void recordInstallation(const std::string& installationId, const InstallationRecord& report);
  std::optional<InstallationRecord> installation(const std::string& installationId) const;
  std::size_t installationCount() const;

  long long freeCreditMicros() const { return freeCreditMicros_; }

 private:
  Account freshAccount(const std::string& subject, const std::string& email) const;
  void persistLocked() const;

  long long freeCreditMicros_;
  std::string defaultPlan_;
  std::optional<std::filesystem::path> file_;
  mutable std::mutex mutex_;
  std::map<std::string, Account> accounts_;
  std::map<std::string, InstallationRecord> installations_;
};

}  // namespace standin
