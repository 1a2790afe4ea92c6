/*
 * Each read, write or delete prepares its own statement, binds the key and runs it once. None of
 * them calls the prefix test, so a caller that must stay within the interface's keys applies it
 * first.
 */
#include "vault/settings.hpp"

#include "vault/statement.hpp"

namespace tessaline {

bool isInterfaceSettingKey(std::string_view key) {
  return key.starts_with("chat.") || key.starts_with("ui.");
}

void writeSetting(sqlite3* db, const std::string& key, const std::string& value,
                  const std::string& now) {
  // A second write of the same key replaces value and time in place.
  Statement upsert(db,
                   "insert into settings (key, value, updated_at) values (?1, ?2, ?3)\n"
                   "on conflict (key) do update set value = ?2, updated_at = ?3");
  upsert.bindText(1, key).bindText(2, value).bindText(3, now).run();
}

std::optional<std::string> readSetting(sqlite3* db, const std::string& key) {
  Statement select(db, "select value from settings where key = ?1");
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  return select.text(0);
}

void deleteSetting(sqlite3* db, const std::string& key) {
  Statement remove(db, "delete from settings where key = ?1");
  remove.bindText(1, key).run();
}

}  // namespace tessaline
