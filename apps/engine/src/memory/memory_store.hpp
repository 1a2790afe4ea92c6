#pragma once
// What the assistant remembers, kept in an SQLCipher database of its own.
//
// The file is encrypted with a 32-byte key given raw (64 hexadecimal digits); a wrong key or a
// damaged file is refused with a sentence and the file is left exactly as it was. Forgotten rows
// are overwritten on disk (secure_delete), and temporary tables stay in memory, so neither a
// forgotten memory nor an intermediate result is ever written in clear.
//
// A memory belongs to one scope: a workspace id, or Global memory (no id). Remembering the same
// content again in the same scope (ignoring case and spacing) counts another observation of the
// existing memory instead of adding a copy.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/method_table.hpp"

struct sqlite3;

namespace engine {

using Scope = std::optional<std::string>;  // a workspace id, or nullopt for Global memory

struct Memory {
  std::string id;
  std::string content;
  Scope workspaceId;
  bool pinned = false;
  std::int64_t observationCount = 1;
  std::string source;
  double confidence = 0;
  std::string createdAt;  // RFC 3339, UTC
  std::string updatedAt;
  std::int64_t touched = 0;  // ordering key: larger is more recent
};

Json memoryToJson(const Memory& memory);

// Longest memory content accepted, in bytes.
inline constexpr std::size_t kMaxMemoryBytes = 20000;

class MemoryStore {
 public:
  // Opens (creating when absent) the store at `file` with the raw key `keyHex` (64 hexadecimal
  // digits). Throws MethodError when the key is malformed, does not open the file, or the file
  // is not a memory store.
  static std::unique_ptr<MemoryStore> open(const std::filesystem::path& file,
                                           std::string_view keyHex);
  ~MemoryStore();
  MemoryStore(const MemoryStore&) = delete;
  MemoryStore& operator=(const MemoryStore&) = delete;

  // Adds a memory, or counts one more observation of the same content in the same scope (the
  // higher confidence is kept). Returns the memory as stored.
  Memory remember(std::string_view content, const Scope& scope, std::string_view source,
                  double confidence);

  // Memories in the order a person reviews them: pinned first, then the most recently touched.
  // `scope` restricts to one scope when given.
  std::vector<Memory> recent(const std::optional<Scope>& scope, std::size_t limit);

  // Every memory of exactly one scope, pinned first then most recent.
  std::vector<Memory> ofScope(const Scope& scope);

  // Memories whose content shares words with `text`, best match first.
  std::vector<Memory> search(std::string_view text, const std::optional<Scope>& scope,
                             std::size_t limit);

  // Each throws MethodError when no memory has that id.
  Memory pin(const std::string& id, bool pinned);
  // A new content equal to another memory of the same scope merges the two (observations added,
  // pinned when either was), so the scope never holds the same thing twice.
  Memory edit(const std::string& id, std::string_view content);
  void forget(const std::string& id);

  // Removes every memory of one workspace; returns how many.
  std::size_t forgetWorkspace(const std::string& workspaceId);

 private:
  explicit MemoryStore(sqlite3* db);
  std::int64_t nextTouch();
  std::vector<Memory> query(const std::string& sql, const std::vector<std::string>& args);
  std::optional<Memory> byId(const std::string& id);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::int64_t lastTouch_ = 0;
};

// "Global memory" is stored under its own key so that no workspace id can ever equal it.
std::string scopeStorageKey(const Scope& scope);

}  // namespace engine
