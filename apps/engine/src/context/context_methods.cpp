#include "context/context_methods.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json_params.hpp"
#include "context/context_pack.hpp"
#include "context/kept_documents.hpp"
#include "memory/scope_param.hpp"

namespace engine {
namespace {

// Bounds on one request's documents, far above what a scope holds, so a runaway caller gets a
// sentence instead of an engine that stops answering.
constexpr std::size_t kMaxDocuments = 100000;
constexpr std::size_t kMaxDocumentBytes = std::size_t{64} * 1024 * 1024;

std::vector<std::string_view> readDocuments(const Json& params) {
  std::vector<std::string_view> documents;
  const Json& obj = base::paramObject(params);
  const auto it = obj.find("documentContext");
  if (it == obj.end() || it->is_null()) return documents;
  if (!it->is_array()) {
    throw MethodError("The documents (\"documentContext\") must be a list of texts.");
  }
  if (it->size() > kMaxDocuments) {
    throw MethodError("There are too many documents for one request: at most 100,000.");
  }
  std::size_t bytes = 0;
  for (const Json& d : *it) {
    if (!d.is_string()) {
      throw MethodError("Every document in \"documentContext\" must be a text.");
    }
    const std::string& text = d.get_ref<const std::string&>();
    bytes += text.size();
    if (bytes > kMaxDocumentBytes) {
      throw MethodError("The documents are too large for one request: at most 64 MB together.");
    }
    documents.push_back(text);
  }
  return documents;
}

// The `documents` member: the place's documents by id and version, some with their text.
// Nullopt when it is absent or null (the texts then come in `documentContext`).
std::optional<std::vector<KeptDocuments::Listed>> readListed(const Json& params) {
  const Json& obj = base::paramObject(params);
  const auto it = obj.find("documents");
  if (it == obj.end() || it->is_null()) return std::nullopt;
  static const char* const kShape =
      "Every document in \"documents\" must have an id, a version and, optionally, a text.";
  if (!it->is_array()) throw MethodError(kShape);
  if (it->size() > kMaxDocuments) {
    throw MethodError("There are too many documents for one request: at most 100,000.");
  }
  std::vector<KeptDocuments::Listed> listed;
  listed.reserve(it->size());
  for (const Json& d : *it) {
    if (!d.is_object()) throw MethodError(kShape);
    const auto id = d.find("id");
    const auto version = d.find("version");
    const auto text = d.find("text");
    if (id == d.end() || !id->is_string() || version == d.end() || !version->is_string() ||
        (text != d.end() && !text->is_null() && !text->is_string()))
      throw MethodError(kShape);
    KeptDocuments::Listed l{id->get<std::string>(), version->get<std::string>(), std::nullopt};
    if (text != d.end() && text->is_string()) l.text = text->get<std::string>();
    listed.push_back(std::move(l));
  }
  return listed;
}

std::string placeName(const Scope& scope) {
  return scope ? "w:" + *scope : std::string("g");
}

}  // namespace

void addContextMethods(MethodTable& table, std::shared_ptr<MemoryAccess> memory,
                       PackVerifier verifier) {
  auto kept = std::make_shared<KeptDocuments>();
  table["context.build"] = [memory, verifier, kept](const Json& p) -> Json {
    PackInput input;
    input.query = base::requireString(p, "query");
    const Scope scope = scopeParam(p, "workspaceId");
    // Texts named by id and version come from what this engine kept of the place (a question
    // then carries only what changed); texts held here live until the pack is built.
    std::vector<std::shared_ptr<const std::string>> keptTexts;
    if (auto listed = readListed(p)) {
      KeptDocuments::Taken taken = kept->take(placeName(scope), std::move(*listed));
      if (!taken.missing.empty()) return Json{{"missingDocuments", std::move(taken.missing)}};
      keptTexts = std::move(taken.texts);
      std::size_t bytes = 0;
      for (const auto& text : keptTexts) {
        bytes += text->size();
        if (bytes > kMaxDocumentBytes) {
          throw MethodError("The documents are too large for one request: at most 64 MB together.");
        }
        input.documents.push_back(*text);
      }
    } else {
      input.documents = readDocuments(p);
    }

    // Memory is an aid to the answer, not a condition for it: without it the request is built
    // anyway and `degraded` says what is missing.
    Json degraded = Json::array();
    std::vector<Memory> memories;
    if (memory) {
      try {
        memories = memory->store().ofScope(scope);
      } catch (const std::exception&) {
        degraded.push_back(
            "What Tessaline remembers could not be read, so this request was prepared without "
            "it.");
      }
    }
    input.memories = &memories;
    const BuiltPack pack = buildContextPack(input);

    Json result = Json::object();
    result["pack"] = {{"rendered", pack.rendered}, {"tokenEstimate", pack.tokenEstimate}};
    result["verification"] = verifier ? verifier(pack.rendered)
                                      : verdict("blocked", false,
                                                "This request could not be checked for private "
                                                "details, so it cannot be sent.");
    result["memoriesUsed"] = pack.memoriesUsed;
    result["passagesUsed"] = pack.passagesUsed;
    result["degraded"] = std::move(degraded);
    return result;
  };
}

}  // namespace engine
