// The storage commands: workspaces, conversations and their turns (and finding them), hidden
// words and the interface's settings. Each reads its arguments first, then does its statements
// under the vault lock (vault slot, then key slot).
#include "app_state.hpp"
#include "commands/record_readers.hpp"
#include "commands/registry.hpp"
#include "vault/conversation_search.hpp"
#include "vault/conversations.hpp"
#include "vault/host_time.hpp"
#include "vault/protected_terms.hpp"
#include "vault/records.hpp"
#include "vault/settings.hpp"
#include "vault/vault_problem.hpp"
#include "vault/workspaces.hpp"

namespace tessaline {

namespace {

// Turns a list of records into a JSON array in the order given. The vector is taken by value so
// that each record can be moved into the toJson overload for its type, which spares a copy of long
// texts.
template <typename Record>
Json listJson(std::vector<Record> records) {
  // Made an array explicitly because a default Json is null: with no records the reply is [] and
  // the page can loop over it without a special case.
  Json out = Json::array();
  for (Record& record : records) out.push_back(toJson(std::move(record)));
  return out;
}

// The setting commands refuse other keys before the vault is touched.
void requireInterfaceSettingKey(const std::string& key) {
  // The failure carries the general code "vault_error", so a caller tells it from other host
  // failures by its message alone.
  if (!isInterfaceSettingKey(key)) throw vaultError(kNotASetting);
}

}  // namespace

// Adds one handler per command name. Arguments are read into locals before the vault is asked for,
// so the lock is not held while they are parsed, and the lambdas may capture those locals by
// reference because the vault call finishes before the handler returns. Commands that only write
// answer null.
void registerStorageCommands(Registry& registry) {
  registry.add("workspace_list", [](AppState& state, const Args&) {
    // The records become JSON inside the lambda, so what withVault hands back no longer depends on
    // the database handle.
    return state.withVault(
        [](sqlite3* db, const VaultKey&) { return listJson(listWorkspaces(db)); });
  });

  registry.add("workspace_save", [](AppState& state, const Args& args) {
    const WorkspaceRecord record = args.record("record", readWorkspaceRecord);
    // The time is taken inside the lambda, once the vault is held, so a wait for the lock does not
    // leave an older time on the record.
    state.withVault([&](sqlite3* db, const VaultKey&) { saveWorkspace(db, record, nowRfc3339()); });
    return Json(nullptr);
  });

  registry.add("workspace_delete", [](AppState& state, const Args& args) {
    const std::string id = args.text("id");
    // The workspace's documents and their map go with it.
    state.withVaultKept([&](sqlite3* db, const VaultKey&, KeptValues& kept) {
      // Forgetting comes before the delete: if deleteWorkspace throws, the values kept under this
      // id are already gone, and nothing kept can outlast its workspace.
      kept.forget(id);
      deleteWorkspace(db, id);
    });
    return Json(nullptr);
  });

  registry.add("conversation_list", [](AppState& state, const Args&) {
    return state.withVault(
        [](sqlite3* db, const VaultKey&) { return listJson(listConversations(db)); });
  });

  registry.add("conversation_save", [](AppState& state, const Args& args) {
    const ConversationRecord record = args.record("record", readConversationRecord);
    // A conversation without a workspace skips this check. With one, the look-up gives the person
    // the specific NoWorkspace failure instead of a bare refusal from the database. It is a vault
    // call of its own, so the lock is let go before the save below.
    if (record.workspaceId) {
      const bool exists = state.withVault(
          [&](sqlite3* db, const VaultKey&) { return workspaceExists(db, *record.workspaceId); });
      if (!exists) throw vaultProblem(VaultProblem::NoWorkspace);
    }
    // Should the workspace go in between, the schema's reference refuses the insert (Storage).
    state.withVault([&](sqlite3* db, const VaultKey&) { saveConversation(db, record); });
    return Json(nullptr);
  });

  registry.add("conversation_delete", [](AppState& state, const Args& args) {
    const std::string id = args.text("id");
    state.withVault([&](sqlite3* db, const VaultKey&) { deleteConversation(db, id); });
    return Json(nullptr);
  });

  registry.add("conversation_append_turn", [](AppState& state, const Args& args) {
    const ConversationTurnRecord record = args.record("record", readConversationTurnRecord);
    // Turns are stored sealed, so appending needs the vault key, as reading and searching them do;
    // the conversation record itself is saved without it.
    state.withVault([&](sqlite3* db, const VaultKey& key) { appendTurn(db, key, record); });
    return Json(nullptr);
  });

  registry.add("conversation_delete_turns", [](AppState& state, const Args& args) {
    const std::string conversationId = args.text("conversationId");
    const std::vector<std::string> ids = args.textList("ids");
    // All the ids go in one vault call, so no other command's statements run between the
    // deletions. No key is needed, as nothing is unsealed.
    state.withVault([&](sqlite3* db, const VaultKey&) { deleteTurns(db, conversationId, ids); });
    return Json(nullptr);
  });

  registry.add("conversation_turns", [](AppState& state, const Args& args) {
    const std::string conversationId = args.text("conversationId");
    return state.withVault([&](sqlite3* db, const VaultKey& key) {
      return listJson(conversationTurns(db, key, conversationId));
    });
  });

  // On a worker: every turn is unsealed to be compared, and a long history takes a while.
  registry.add("conversation_search", [](AppState& state, const Args& args) {
    const std::string text = args.text("text");
    // The vault lock is held for the whole search, so other vault commands wait until it ends.
    return state.withVault([&](sqlite3* db, const VaultKey& key) {
      return listJson(searchConversations(db, key, text));
    });
  });

  registry.add("protected_terms_save", [](AppState& state, const Args& args) {
    const std::string scope = args.text("scope");
    const std::vector<std::string> terms = args.textList("terms");
    state.withVault(
        [&](sqlite3* db, const VaultKey&) { saveProtectedTerms(db, scope, terms, nowRfc3339()); });
    return Json(nullptr);
  });

  registry.add("protected_terms_load", [](AppState& state, const Args& args) {
    const std::string scope = args.text("scope");
    return state.withVault(
        [&](sqlite3* db, const VaultKey&) { return Json(loadProtectedTerms(db, scope)); });
  });

  registry.add("setting_write", [](AppState& state, const Args& args) {
    const std::string key = args.text("key");
    const std::string value = args.text("value");
    // Checked after both arguments are read and before withVault, so a refused key writes nothing.
    requireInterfaceSettingKey(key);
    state.withVault(
        [&](sqlite3* db, const VaultKey&) { writeSetting(db, key, value, nowRfc3339()); });
    return Json(nullptr);
  });

  registry.add("setting_read", [](AppState& state, const Args& args) {
    const std::string key = args.text("key");
    requireInterfaceSettingKey(key);
    return state.withVault([&](sqlite3* db, const VaultKey&) {
      const auto value = readSetting(db, key);
      // A setting that was not found answers null, which the page can tell from one found with an
      // empty value, answered as "".
      return value ? Json(*value) : Json(nullptr);
    });
  });
}

}  // namespace tessaline
