#pragma once
// Finding conversations by words in their titles and turns. Turn contents are sealed value by
// value, so no index over them can exist: the search unseals each turn under the vault lock,
// compares it in memory and keeps only what it needs for the answer. The search text never
// reaches SQL. Call under the vault lock (withVault); database failures throw StorageError,
// an unreadable turn UnsealFailed (the whole search fails, as a turns read does).
#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct ConversationMatch {
  std::string conversationId;
  bool inTitle = false;  // the title holds at least one of the words
  // A short piece of the first turn that holds one of the words, on one line; none when only
  // the title matched.
  std::optional<std::string> excerpt;
};

Json toJson(ConversationMatch match);

// The words of a search text, folded for comparison (compatibility-normalised, case-folded);
// split at white space. Blank text has no words.
std::vector<std::string> searchWords(std::string_view text);

// Every conversation whose title and turns together hold every word of `text`, each word
// anywhere, in any case; newest first, as conversations are listed. Blank text matches nothing.
std::vector<ConversationMatch> searchConversations(sqlite3* db, const VaultKey& key,
                                                   std::string_view text);

}  // namespace tessaline
