#include "context/context_methods.hpp"

#include <exception>

#include "base/json_params.hpp"
#include "context/context_pack.hpp"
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

}  // namespace

void addContextMethods(MethodTable& table, std::shared_ptr<MemoryAccess> memory,
                       PackVerifier verifier) {
  table["context.build"] = [memory, verifier](const Json& p) -> Json {
    PackInput input;
    input.query = base::requireString(p, "query");
    const Scope scope = scopeParam(p, "workspaceId");
    input.documents = readDocuments(p);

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
