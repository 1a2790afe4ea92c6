// Reading a file into the engine, filing it in the vault with its sealed map, listing and
// removing stored documents.
#include <limits>

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "engine/engine_client.hpp"
#include "privacy/placeholders.hpp"
#include "vault/documents.hpp"
#include "vault/host_time.hpp"
#include "vault/terms_in_effect.hpp"
#include "vault/vault_problem.hpp"
#include "vault/workspaces.hpp"

namespace tessaline {

namespace {

// The page's event for a long read: {done, total, unit}.
constexpr const char* kProgressEvent = "document.progress";

constexpr const char* kMalformedFiling = "the engine returned a malformed filing";
constexpr const char* kMalformedEntry = "the engine returned a malformed map entry";
constexpr const char* kDestinationChanged =
    "the destination changed since this file was scanned — rescan it against that place first";

Json optionalJson(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json();
}

// Checks the workspace, then reads the hidden words in effect with the vault held only for that.
std::vector<std::string> termsForScope(AppState& state,
                                       const std::optional<std::string>& workspaceId) {
  return state.withVault([&](sqlite3* db, const VaultKey&) {
    if (workspaceId && !workspaceExists(db, *workspaceId)) {
      throw vaultProblem(VaultProblem::NoWorkspace);
    }
    return termsInEffect(db, workspaceId);
  });
}

// The JSON reader keeps integers above the signed range as unsigned, and counts those as
// integers too: they must be told apart here or a count would wrap when stored.
bool isInt64(const Json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  return value.is_number_integer();
}

struct Filing {
  DocumentRow row;
  std::vector<MapEntry> entries;
};

// Reads and checks the engine's filing record for `workspaceId`.
Filing readFiling(const Json& record, const std::optional<std::string>& workspaceId) {
  if (!record.is_object() || !record.contains("document") || !record["document"].is_object() ||
      !record.contains("sanitisedText") || !record["sanitisedText"].is_string()) {
    throw vaultError(kMalformedFiling);
  }
  const Json& doc = record["document"];
  auto has = [&](const char* name, auto test) { return doc.contains(name) && test(doc[name]); };
  if (!has("filename", [](const Json& v) { return v.is_string(); }) ||
      !has("sha256", [](const Json& v) { return v.is_string(); }) || !has("sizeBytes", isInt64) ||
      !has("characterCount", isInt64) ||
      !has("usedOcr", [](const Json& v) { return v.is_boolean(); })) {
    throw vaultError(kMalformedFiling);
  }
  const Json scope = doc.contains("termsScope") ? doc["termsScope"] : Json();
  if (scope != optionalJson(workspaceId)) throw vaultError(kDestinationChanged);
  if (!record.contains("entries") || !record["entries"].is_array()) {
    throw vaultError(kMalformedFiling);
  }
  Filing filing;
  for (const Json& e : record["entries"]) {
    if (!e.is_object() || !e.contains("placeholder") || !e["placeholder"].is_string() ||
        !e.contains("original") || !e["original"].is_string()) {
      throw vaultError(kMalformedEntry);
    }
    filing.entries.push_back(MapEntry{
        e["placeholder"].get<std::string>(), e["original"].get<std::string>(),
        e.contains("category") && e["category"].is_string() ? e["category"].get<std::string>()
                                                            : "unknown"});
  }
  filing.row.workspaceId = workspaceId;
  filing.row.filename = doc["filename"].get<std::string>();
  filing.row.sha256 = doc["sha256"].get<std::string>();
  filing.row.sizeBytes = doc["sizeBytes"].get<std::int64_t>();
  filing.row.characterCount = doc["characterCount"].get<std::int64_t>();
  filing.row.usedOcr = doc["usedOcr"].get<bool>();
  filing.row.sanitisedText = record["sanitisedText"].get<std::string>();
  return filing;
}

// The map must cover exactly the placeholders of the text; each is then given the document's
// tag, in the entries and in the text.
void tagPlaceholders(Filing& filing, const std::string& documentId) {
  std::vector<std::string> fromEntries;
  for (const MapEntry& e : filing.entries) fromEntries.push_back(e.placeholder);
  std::sort(fromEntries.begin(), fromEntries.end());
  fromEntries.erase(std::unique(fromEntries.begin(), fromEntries.end()), fromEntries.end());
  if (fromEntries != collectPlaceholders(filing.row.sanitisedText)) {
    throw vaultProblem(VaultProblem::ScanMismatch);
  }
  const std::string tag = documentTag(documentId);
  std::string& text = filing.row.sanitisedText;
  for (MapEntry& e : filing.entries) {
    auto parts = parsePlaceholder(e.placeholder);
    if (!parts) throw vaultProblem(VaultProblem::ScanMismatch);
    const std::string filed = filedPlaceholder(*parts, tag);
    replaceAll(text, e.placeholder, filed);
    e.placeholder = filed;
  }
}

}  // namespace

void registerDocumentCommands(Registry& registry) {
  // The scan's result goes to the page as the engine wrote it: it can be many times the document.
  registry.add("document_begin", [](AppState& state, const Args& args) -> CommandValue {
    const std::string path = args.text("path");
    const std::optional<std::string> workspaceId = args.optText("workspaceId");
    const std::optional<std::string> mode = args.optText("mode");
    const bool allowOcr = args.optFlag("allowOcr").value_or(true);
    std::vector<std::string> terms = termsForScope(state, workspaceId);
    // A scanned file can take minutes: the page hears each page as it is read.
    return CommandValue::streamed(engineRequestStream(
        state.engine, "document.process",
        Json{{"path", path},
             {"mode", optionalJson(mode)},
             {"allowOcr", allowOcr},
             {"protectedTerms", terms},
             {"termsScope", optionalJson(workspaceId)}},
        [&state](const Json& progress) { state.events.emit(kProgressEvent, progress); }));
  });

  // Stops the file being read; its document_begin then fails with the engine's words.
  registry.add("document_cancel",
               [](AppState& state, const Args&) -> Json { return stopEngineRead(state.engine); });

  registry.add("document_rescan", [](AppState& state, const Args& args) -> CommandValue {
    const std::string scanId = args.text("scanId");
    const std::optional<std::string> workspaceId = args.optText("workspaceId");
    const std::optional<std::string> mode = args.optText("mode");
    std::vector<std::string> terms = termsForScope(state, workspaceId);
    return CommandValue::streamed(
        engineRequestStream(state.engine, "document.rescan",
                            Json{{"priorScanId", scanId},
                                 {"mode", optionalJson(mode)},
                                 {"protectedTerms", terms},
                                 {"termsScope", optionalJson(workspaceId)}}));
  });

  registry.add("document_commit", [](AppState& state, const Args& args) -> Json {
    const std::string scanId = args.text("scanId");
    const std::optional<std::string> workspaceId = args.optText("workspaceId");
    const std::string documentId = "doc-" + scanId;
    // An engine drops a scan once it is filed, so a repeated commit of a scan already stored in
    // this place is answered from the vault; asking the engine again would fail on a success.
    std::optional<std::int64_t> filedBefore =
        state.withVault([&](sqlite3* db, const VaultKey&) -> std::optional<std::int64_t> {
          if (workspaceId && !workspaceExists(db, *workspaceId)) {
            throw vaultProblem(VaultProblem::NoWorkspace);
          }
          if (!documentStoredIn(db, documentId, workspaceId)) return std::nullopt;
          return countMapEntries(db, documentId);
        });
    if (filedBefore) return Json{{"id", documentId}, {"stored", *filedBefore}};
    Filing filing = readFiling(
        engineRequest(state.engine, "document.filing", Json{{"scanId", scanId}}), workspaceId);
    filing.row.id = documentId;
    filing.row.createdAt = nowRfc3339();

    std::optional<std::int64_t> already = state.withVaultKept(
        [&](sqlite3* db, const VaultKey& key, KeptValues& kept) -> std::optional<std::int64_t> {
          if (documentExists(db, documentId)) return countMapEntries(db, documentId);
          tagPlaceholders(filing, documentId);
          // The place's map grows: its next question reads it again.
          kept.forget(workspaceId);
          storeDocument(db, key, filing.row, filing.entries, nowRfc3339());
          return std::nullopt;
        });
    if (already) return Json{{"id", documentId}, {"stored", *already}};
    engineRequest(state.engine, "document.filed", Json{{"scanId", scanId}});
    return Json{{"id", documentId}, {"stored", filing.entries.size()}};
  });

  registry.add("document_list", [](AppState& state, const Args& args) -> Json {
    const std::optional<std::string> workspaceId = args.optText("workspaceId");
    return state.withVault([&](sqlite3* db, const VaultKey& key) {
      Json list = Json::array();
      for (const DocumentRow& row : listDocuments(db, key, workspaceId))
        list.push_back(toJson(row));
      return list;
    });
  });

  registry.add("document_delete", [](AppState& state, const Args& args) -> Json {
    const std::string id = args.text("id");
    state.withVaultKept([&](sqlite3* db, const VaultKey&, KeptValues& kept) {
      // The place the document was in loses its values with it.
      if (const auto place = documentPlace(db, id)) kept.forget(*place);
      deleteDocument(db, id);
    });
    return nullptr;
  });
}

}  // namespace tessaline
