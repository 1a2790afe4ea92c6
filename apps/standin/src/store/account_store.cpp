/*
 * Holds accounts and installations in two maps guarded by one mutex, with an optional JSON file
 * behind them. The constructor loads the file; after that, each changing method takes the lock,
 * edits a map and calls persistLocked() before letting go, so the file follows the order of the
 * changes. Lookups return copies, which stay valid after the lock is released and cannot alter the
 * store.
 */
#include "store/account_store.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/clock.hpp"

namespace standin {

namespace {

nlohmann::json installationStored(const InstallationRecord& record) {
  return {
      {"platform", record.platform},
      {"osVersion", record.osVersion},
      {"appVersion", record.appVersion},
      {"accountId", record.accountId ? nlohmann::json(*record.accountId) : nlohmann::json()},
      {"lastSeen", record.lastSeen},
      {"reports", record.reports},
  };
}

InstallationRecord installationFromStored(const nlohmann::json& stored) {
  InstallationRecord record;
  record.platform = stored.value("platform", "");
  record.osVersion = stored.value("osVersion", "");
  record.appVersion = stored.value("appVersion", "");
  // An unlinked installation is stored with a null accountId, on which value() with a string
  // default would throw, hence the type check.
  if (stored.contains("accountId") && stored["accountId"].is_string()) {
    record.accountId = stored["accountId"].get<std::string>();
  }
  record.lastSeen = stored.value("lastSeen", "");
  record.reports = stored.value("reports", 0LL);
  return record;
}

}  // namespace

AccountStore::AccountStore(long long freeCreditMicros, std::string defaultPlan,
                           std::optional<std::filesystem::path> file)
    : freeCreditMicros_(freeCreditMicros),
      defaultPlan_(std::move(defaultPlan)),
      file_(std::move(file)) {
  // No file given, or none there yet, means an empty store; the first change then creates the
  // file.
  if (!file_ || !std::filesystem::exists(*file_)) return;
  std::ifstream in(*file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Bad syntax, a missing section and a wrongly typed field all arrive as JSON exceptions and
  // become one error naming the file.
  try {
    const nlohmann::json stored = nlohmann::json::parse(text.str());
    for (const auto& [subject, account] : stored.at("accounts").items()) {
      accounts_.emplace(subject, accountFromStored(account));
    }
    for (const auto& [id, record] : stored.at("installations").items()) {
      installations_.emplace(id, installationFromStored(record));
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("the account file " + file_->string() +
                             " cannot be read: " + e.what());
  }
}

// Only builds the value: the caller holds the lock, inserts the account and persists it.
Account AccountStore::freshAccount(const std::string& subject, const std::string& email) const {
  Account account;
  account.id = subject;
  account.email = email;
  account.plan = defaultPlan_;
  account.createdAt = nowRfc3339();
  account.creditRemainingMicros = freeCreditMicros_;
  return account;
}

// Writes to disk only when the account is new or its address differs, so repeated calls with the
// same or an empty address cost just a lookup.
Account AccountStore::getOrCreate(const std::string& subject, const std::string& email) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  if (it != accounts_.end()) {
    // The sign-in address may change at Cognito; the token is the authority on it.
    if (!email.empty() && it->second.email != email) {
      it->second.email = email;
      persistLocked();
    }
    return it->second;
  }
  Account account = freshAccount(subject, email);
  accounts_.emplace(subject, account);
  persistLocked();
  return account;
}

std::optional<Account> AccountStore::find(const std::string& subject) const {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

// `change` works on a copy, which is why an exception from it leaves the map as it was. It runs
// with the mutex held, so it must not call back into the store. The email is used only when the
// account has to be created.
Account AccountStore::update(const std::string& subject, const std::string& email,
                             const std::function<void(Account&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  Account account = it != accounts_.end() ? it->second : freshAccount(subject, email);
  change(account);
  accounts_.insert_or_assign(subject, account);
  persistLocked();
  return account;
}

bool AccountStore::remove(const std::string& subject) {
  std::lock_guard lock(mutex_);
  if (accounts_.erase(subject) == 0) return false;
  // The installations stay and keep their report counts; only their link to the closed account is
  // cut.
  for (auto& [id, record] : installations_) {
    if (record.accountId == subject) record.accountId.reset();
  }
  persistLocked();
  return true;
}

void AccountStore::charge(const std::string& subject, long long costMicros) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(subject);
  if (it == accounts_.end()) return;
  Account& account = it->second;
  // Comparing before subtracting keeps the credit at zero or above. With 800 left, a cost of 500
  // leaves 300; with 500 left, a cost of 800 leaves 0, yet the lifetime cost still grows by the
  // full 800.
  account.creditRemainingMicros =
      costMicros >= account.creditRemainingMicros ? 0 : account.creditRemainingMicros - costMicros;
  account.lifetimeCostMicros += costMicros;
  persistLocked();
}

void AccountStore::recordInstallation(const std::string& installationId,
                                      const InstallationRecord& report) {
  std::lock_guard lock(mutex_);
  // A first report creates an empty record here, with a count of 0 and no account.
  InstallationRecord& record = installations_[installationId];
  // The count and the link are saved before the assignment below overwrites the whole record. The
  // count inside the report is ignored: after two reports, the third stores 3.
  const long long reports = record.reports;
  const std::optional<std::string> linked = record.accountId;
  record = report;
  record.reports = reports + 1;
  // An anonymous report never unlinks an installation from the account it was seen with.
  if (!record.accountId) record.accountId = linked;
  persistLocked();
}

std::optional<InstallationRecord> AccountStore::installation(
    const std::string& installationId) const {
  std::lock_guard lock(mutex_);
  auto it = installations_.find(installationId);
  if (it == installations_.end()) return std::nullopt;
  return it->second;
}

std::size_t AccountStore::installationCount() const {
  std::lock_guard lock(mutex_);
  return installations_.size();
}

// The caller must hold mutex_; locking it again here would deadlock. The complete state is written
// each time, not just the changed entry.
void AccountStore::persistLocked() const {
  if (!file_) return;
  nlohmann::json stored = {{"accounts", nlohmann::json::object()},
                           {"installations", nlohmann::json::object()}};
  for (const auto& [subject, account] : accounts_) {
    stored["accounts"][subject] = accountStored(account);
  }
  for (const auto& [id, record] : installations_) {
    stored["installations"][id] = installationStored(record);
  }
  std::filesystem::path temp = *file_;
  // The copy lies beside the target, such as accounts.json.tmp for accounts.json, so the rename
  // stays within one directory and can replace the file in one step.
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << stored.dump(2);
    // Flushing first brings buffered write errors into the stream's state, so an incomplete copy
    // throws here and is not renamed over the good file. The enclosing block closes the stream
    // before the rename.
    out.flush();
    if (!out) throw std::runtime_error("the account file could not be written");
  }
  std::filesystem::rename(temp, *file_);
}

}  // namespace standin
