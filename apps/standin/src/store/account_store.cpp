#include "store/account_store.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/clock.hpp"

namespace standin {

namespace {

nlohmann::json installation_stored(const InstallationRecord& record) {
  return {
      {"platform", record.platform},
      {"osVersion", record.osVersion},
      {"appVersion", record.appVersion},
      {"accountId", record.accountId ? nlohmann::json(*record.accountId) : nlohmann::json()},
      {"lastSeen", record.lastSeen},
      {"reports", record.reports},
  };
}

InstallationRecord installation_from_stored(const nlohmann::json& stored) {
  InstallationRecord record;
  record.platform = stored.value("platform", "");
  record.osVersion = stored.value("osVersion", "");
  record.appVersion = stored.value("appVersion", "");
  if (stored.contains("accountId") && stored["accountId"].is_string()) {
    record.accountId = stored["accountId"].get<std::string>();
  }
  record.lastSeen = stored.value("lastSeen", "");
  record.reports = stored.value("reports", 0LL);
  return record;
}

}  // namespace

AccountStore::AccountStore(long long free_credit_micros, std::string default_plan,
                           std::optional<std::filesystem::path> file)
    : free_credit_micros_(free_credit_micros),
      default_plan_(std::move(default_plan)),
      file_(std::move(file)) {
  if (!file_ || !std::filesystem::exists(*file_)) return;
  std::ifstream in(*file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  try {
    const nlohmann::json stored = nlohmann::json::parse(text.str());
    for (const auto& [subject, account] : stored.at("accounts").items()) {
      accounts_.emplace(subject, account_from_stored(account));
    }
    for (const auto& [id, record] : stored.at("installations").items()) {
      installations_.emplace(id, installation_from_stored(record));
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("the account file " + file_->string() +
                             " cannot be read: " + e.what());
  }
}

Account AccountStore::fresh_account(const std::string& subject, const std::string& email) const {
  Account account;
  account.id = subject;
  account.email = email;
  account.plan = default_plan_;
  account.createdAt = now_rfc3339();
  account.creditRemainingMicros = free_credit_micros_;
  return account;
}

Account AccountStore::get_or_create(const std::string& subject, const std::string& email) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  if (it != accounts_.end()) {
    // The sign-in address may change at Cognito; the token is the authority on it.
    if (!email.empty() && it->second.email != email) {
      it->second.email = email;
      persist_locked();
    }
    return it->second;
  }
  Account account = fresh_account(subject, email);
  accounts_.emplace(subject, account);
  persist_locked();
  return account;
}

std::optional<Account> AccountStore::find(const std::string& subject) const {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

Account AccountStore::update(const std::string& subject, const std::string& email,
                             const std::function<void(Account&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  Account account = it != accounts_.end() ? it->second : fresh_account(subject, email);
  change(account);
  accounts_.insert_or_assign(subject, account);
  persist_locked();
  return account;
}

bool AccountStore::remove(const std::string& subject) {
  std::lock_guard lock(mutex_);
  if (accounts_.erase(subject) == 0) return false;
  for (auto& [id, record] : installations_) {
    if (record.accountId == subject) record.accountId.reset();
  }
  persist_locked();
  return true;
}

void AccountStore::charge(const std::string& subject, long long cost_micros) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  if (it == accounts_.end()) return;
  Account& account = it->second;
  account.creditRemainingMicros = cost_micros >= account.creditRemainingMicros
                                      ? 0
                                      : account.creditRemainingMicros - cost_micros;
  account.lifetimeCostMicros += cost_micros;
  persist_locked();
}

void AccountStore::record_installation(const std::string& installation_id,
                                       const InstallationRecord& report) {
  std::lock_guard lock(mutex_);
  InstallationRecord& record = installations_[installation_id];
  const long long reports = record.reports;
  const std::optional<std::string> linked = record.accountId;
  record = report;
  record.reports = reports + 1;
  // An anonymous report never unlinks an installation from the account it was seen with.
  if (!record.accountId) record.accountId = linked;
  persist_locked();
}

std::optional<InstallationRecord> AccountStore::installation(
    const std::string& installation_id) const {
  std::lock_guard lock(mutex_);
  auto it = installations_.find(installation_id);
  if (it == installations_.end()) return std::nullopt;
  return it->second;
}

std::size_t AccountStore::installation_count() const {
  std::lock_guard lock(mutex_);
  return installations_.size();
}

void AccountStore::persist_locked() const {
  if (!file_) return;
  nlohmann::json stored = {{"accounts", nlohmann::json::object()},
                           {"installations", nlohmann::json::object()}};
  for (const auto& [subject, account] : accounts_) {
    stored["accounts"][subject] = account_stored(account);
  }
  for (const auto& [id, record] : installations_) {
    stored["installations"][id] = installation_stored(record);
  }
  std::filesystem::path temp = *file_;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << stored.dump(2);
    out.flush();
    if (!out) throw std::runtime_error("the account file could not be written");
  }
  std::filesystem::rename(temp, *file_);
}

}  // namespace standin
