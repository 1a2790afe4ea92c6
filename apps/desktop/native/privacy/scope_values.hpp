#pragma once
// What the documents of each place hide, unsealed once and kept ready for the signed-in
// account's questions and answers, instead of unsealing every value of the place again for
// every question (a place of a thousand documents holds some hundred thousand).
//
// Kept with the open account (OpenAccount) and used only under its lock (withKeptValues), so
// what is kept belongs to that account alone and goes with it: signing out, switching account
// or ending the process drops it, every original overwritten before its memory is let go.
// Anything that writes documents or their map forgets it all (forget), and the next question
// reads the vault again.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/json.hpp"
#include "vault/documents.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

// One place's map, in the vault's order, with what a scan and a restore need made ready.
class ScopeValues {
 public:
  // `name`: the place (see KeptValues); `entries`: its map entries as the vault returns them.
  ScopeValues(std::string name, std::vector<MapEntry> entries);
  ~ScopeValues();
  ScopeValues(const ScopeValues&) = delete;
  ScopeValues& operator=(const ScopeValues&) = delete;

  // Unique in this process: a new one for every ScopeValues made, so an engine holding an older
  // set of the same place is never taken to hold this one.
  std::uint64_t version() const { return version_; }
  // The place, as the engine holds its set: "g" for Global memory, "w:" + a workspace id.
  const std::string& name() const { return name_; }

  // The values to hide again in a question: each original trimmed, those of more than two
  // characters, the first of each, in the vault's order, with its placeholder and category, as
  // the engine's `knownValues` reads them.
  Json knownValues() const;
  std::size_t knownCount() const { return known_.size(); }

  // Puts the place's originals back in `text`: entries by placeholder length, longest first
  // (equal lengths in the vault's order), each replacing every occurrence of its placeholder and
  // of the same between white square brackets. Only the entries whose placeholders occur in the
  // text (or come to occur in it as others are put back) are looked at, so the answer's length
  // and not the size of the map sets the cost; the result is the same as applying every entry.
  std::string restore(std::string text) const;

  // After restore: the stored placeholders a model wrote altered ("[email_3fa2b1c0d4e5_001]",
  // "EMAIL_3fa2b1c0d4e5_001"). Only forms that plainly name one entry are put back
  // (base/placeholder_forms.hpp), a placeholder stored twice as its first entry in the restore
  // order; exact forms are left to restore.
  std::string restoreAltered(std::string text) const;

 private:
  void collect(std::string_view text, std::size_t after, std::vector<bool>& due,
               std::size_t& first) const;

  std::uint64_t version_;
  std::string name_;
  std::vector<MapEntry> entries_;
  std::vector<std::pair<std::string, std::size_t>> known_;  // trimmed value, entry
  std::vector<std::size_t> order_;                          // entries, restore order
  // A placeholder ("[...]") → its positions in order_, ascending.
  std::unordered_map<std::string, std::vector<std::size_t>> byPlaceholder_;
  // Positions in order_ of entries no bracketed piece of a text could name (a damaged map):
  // always applied, as before.
  std::vector<std::size_t> always_;
};

// Every place's kept values for one account.
class KeptValues {
 public:
  KeptValues() = default;
  KeptValues(KeptValues&&) noexcept = default;
  KeptValues& operator=(KeptValues&&) noexcept = default;

  // The place's values, read and unsealed from `db` the first time they are asked for. Call
  // under the account's vault lock. Throws as scopeMapEntries does.
  std::shared_ptr<const ScopeValues> of(sqlite3* db, const VaultKey& key,
                                        const std::optional<std::string>& workspaceId);

  // Forgets one place (a document was filed there or deleted from it, its workspace removed):
  // its next question reads the vault again. The other places stay as they are.
  void forget(const std::optional<std::string>& workspaceId);

 private:
  std::map<std::string, std::shared_ptr<const ScopeValues>> byScope_;
};

}  // namespace tessaline
