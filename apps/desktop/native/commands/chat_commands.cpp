// Scanning a question with the scope's hidden words and hidden values, and restoring an answer.

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "engine/engine_client.hpp"
#include "privacy/scope_values.hpp"
#include "vault/documents.hpp"
#include "vault/statement.hpp"
#include "vault/terms_in_effect.hpp"
#include "vault/vault_problem.hpp"
#include "vault/workspaces.hpp"

namespace tessaline {

namespace {

void requireWorkspace(AppState& state, const std::optional<std::string>& workspaceId) {
  // No id means the question belongs to no workspace, so there is nothing to look up.
  if (!workspaceId) return;
  bool exists = state.withVault(
      [&](sqlite3* db, const VaultKey&) { return workspaceExists(db, *workspaceId); });
  if (!exists) throw vaultProblem(VaultProblem::NoWorkspace);
}

std::optional<std::string> conversationScope(sqlite3* db, const std::string& conversationId) {
  Statement s(db, "select workspace_id from conversations where id = ?1");
  s.bindText(1, conversationId);
  // A missing row is an error, not an empty scope; otherwise an unknown id would look like a
  // conversation outside a workspace.
  if (!s.step()) throw vaultProblem(VaultProblem::NoConversation);
  return s.optText(0);
}

}  // namespace

void registerChatCommands(Registry& registry) {
  // The scan goes to the page as the engine wrote it (a long text's scan is large).
  registry.add("chat_scan", [](AppState& state, const Args& args) -> CommandValue {
    std::string text = args.takeText("text");
    const std::optional<std::string> workspaceId = args.optText("workspaceId");
    const std::optional<std::string> mode = args.optText("mode");
    requireWorkspace(state, workspaceId);
    // The hidden words go as hidden words; the values already hidden in the scope's documents
    // go with their placeholders and kinds, so the question names each one as its documents do
    // and the person is told what it is (not "a word you chose"). Those values are unsealed
    // once and kept (KeptValues), and the engine keeps them by name: they cross to it only
    // when it does not hold that version yet.
    std::vector<std::string> terms;
    std::shared_ptr<const ScopeValues> values;
    state.withVaultKept([&](sqlite3* db, const VaultKey& key, KeptValues& kept) {
      terms = termsInEffect(db, workspaceId);
      values = kept.of(db, key, workspaceId);
    });
    // The vault is released before the engine is asked.
    Json params{{"text", std::move(text)},
                {"mode", mode ? Json(*mode) : Json()},
                {"protectedTerms", std::move(terms)}};
    if (values->knownCount() > 0) {
      const Json set{{"name", values->name()}, {"version", values->version()}};
      const Json held = engineRequest(state.engine, "privacy.holdKnownValues", set);
      if (!held.is_object() || held.value("held", false) != true) {
        Json hold = set;
        hold["knownValues"] = values->knownValues();
        engineRequest(state.engine, "privacy.holdKnownValues", hold);
      }
      params["knownValueSet"] = set;
    }
    return CommandValue::streamed(
        engineRequestStream(state.engine, "privacy.scanText", std::move(params)));
  });

  registry.add("chat_restore", [](AppState& state, const Args& args) -> Json {
    struct Request {
      std::optional<std::string> scanId;
      // Null while no conversation is involved (a document under review): only the scan.
      std::optional<std::string> conversationId;
      std::string text;
    };
    Request request = args.record("request", [](const RecordReader& r) {
      return Request{r.optText("scanId"), r.optText("conversationId"), r.text("text")};
    });
    std::string text = request.text;
    if (request.scanId) {
      Json restored = engineRequest(state.engine, "privacy.restore",
                                    Json{{"scanId", *request.scanId}, {"text", text}});
      if (!restored.is_object() || !restored.contains("restoredText") ||
          !restored["restoredText"].is_string()) {
        throw vaultError("the engine returned a malformed restore");
      }
      text = restored["restoredText"].get<std::string>();
    }
    if (!request.conversationId) return Json{{"text", text}};
    const std::shared_ptr<const ScopeValues> values =
        state.withVaultKept([&](sqlite3* db, const VaultKey& key, KeptValues& kept) {
          return kept.of(db, key, conversationScope(db, *request.conversationId));
        });
    return Json{{"text", values->restoreAltered(values->restore(std::move(text)))}};
  });

  registry.add("protected_terms_in_effect", [](AppState& state, const Args& args) -> Json {
    const std::optional<std::string> workspaceId = args.optText("workspaceId");
    return state.withVault(
        [&](sqlite3* db, const VaultKey&) { return Json(termsInEffect(db, workspaceId)); });
  });
}

}  // namespace tessaline
