/*
 * Registers request handlers that turn JSON parameters into calls on the memory store and its
 * results back into JSON. The handlers reach the store through storeOf, which opens it on first
 * use, so registering them touches no file. A bad parameter, a missing store and an unknown memory
 * all surface as a thrown MethodError. The handlers keep no state of their own beyond a shared
 * pointer to the MemoryAccess.
 */
#include "memory/memory_methods.hpp"

#include <algorithm>
#include <string>

#include "base/json_params.hpp"
#include "memory/scope_param.hpp"

namespace engine {
namespace {

// An id of 129 bytes or more gets the same answer as an unknown one, without a query.
const std::string& memoryId(const Json& p) {
  const std::string& id = base::requireString(p, "memoryId");
  if (id.empty() || id.size() > 128) {
    throw MethodError("That memory was not found. It may already have been forgotten.");
  }
  return id;
}

// Resolved per request rather than at registration, so a failed open is tried again by the next
// call.
MemoryStore& storeOf(const std::shared_ptr<MemoryAccess>& memory) {
  if (!memory) throw MethodError("This engine keeps no memory.");
  return memory->store();
}

Json list(const std::vector<Memory>& memories) {
  Json out = Json::array();
  for (const Memory& m : memories) out.push_back(memoryToJson(m));
  return out;
}

}  // namespace

void addMemoryMethods(MethodTable& table, std::shared_ptr<MemoryAccess> memory) {
  // The lambda copies the shared pointer, which keeps the MemoryAccess alive as long as the table
  // holds the handler.
  table["memory.remember"] = [memory](const Json& p) -> Json {
    const std::string& content = base::requireString(p, "content");
    const Scope scope = scopeParam(p, "workspaceId");
    const std::string source = base::optionalString(p, "source").value_or("");
    if (source.size() > 256)
      throw MethodError("The memory's source is too long: at most 256 characters.");
    // A missing or null confidence stays 0.5; a number outside the range is clamped, so 1.7
    // becomes 1 and -0.2 becomes 0.
    double confidence = 0.5;
    if (const auto it = base::paramObject(p).find("confidence");
        it != base::paramObject(p).end() && !it->is_null()) {
      if (!it->is_number()) throw MethodError("The confidence must be a number from 0 to 1.");
      confidence = std::clamp(it->get<double>(), 0.0, 1.0);
    }
    return {{"memory", memoryToJson(storeOf(memory).remember(content, scope, source, confidence))}};
  };

  // An empty text lists pinned memories first, then the most recent. A `workspaceId` member,
  // when present, keeps the answer to that one scope.
  table["memory.search"] = [memory](const Json& p) -> Json {
    const std::string text = base::optionalString(p, "text").value_or("");
    const std::size_t limit =
        base::clampedCount(p, "limit", kDefaultSearchLimit, 1, kMaxSearchLimit);
    std::optional<Scope> scope;
    if (base::paramObject(p).contains("workspaceId")) scope = scopeParam(p, "workspaceId");
    MemoryStore& store = storeOf(memory);
    // all_of is true for an empty string, so "" and " \t" both take the listing path.
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    });
    return {
        {"memories", list(blank ? store.recent(scope, limit) : store.search(text, scope, limit))}};
  };

  table["memory.pin"] = [memory](const Json& p) -> Json {
    const std::string& id = memoryId(p);
    const auto it = base::paramObject(p).find("pinned");
    // There is no default: a missing, null or numeric value is refused rather than read as a wish
    // to unpin.
    if (it == base::paramObject(p).end() || !it->is_boolean()) {
      throw MethodError(
          "The request must say whether to pin the memory (\"pinned\": true or "
          "false).");
    }
    return {{"memory", memoryToJson(storeOf(memory).pin(id, it->get<bool>()))}};
  };

  table["memory.edit"] = [memory](const Json& p) -> Json {
    const std::string& id = memoryId(p);
    const std::string& content = base::requireString(p, "content");
    return {{"memory", memoryToJson(storeOf(memory).edit(id, content))}};
  };

  table["memory.forget"] = [memory](const Json& p) -> Json {
    storeOf(memory).forget(memoryId(p));
    // Exactly one, because forget throws when no row had the id.
    return {{"forgotten", 1}};
  };

  table["memory.forgetWorkspace"] = [memory](const Json& p) -> Json {
    const Scope scope = scopeParam(p, "workspaceId");
    // This check also guards the dereference below, which needs a workspace id.
    if (!scope) {
      throw MethodError(
          "Say which workspace to forget: Global memory is forgotten one memory "
          "at a time.");
    }
    return {{"forgotten", storeOf(memory).forgetWorkspace(*scope)}};
  };
}

}  // namespace engine
