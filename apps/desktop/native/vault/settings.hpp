#pragma once
// Statements on the settings table. The interface may only reach keys under "chat." and "ui.";
// the host's own rows (the sign-in session, own keys) use other prefixes and are written with
// the same statements by the host alone. Call under the vault lock; failures throw StorageError.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

// True for the keys the interface's setting commands may touch.
bool isInterfaceSettingKey(std::string_view key);

// The message for any other key.
inline constexpr const char* kNotASetting = "that is not a setting this app keeps";

void writeSetting(sqlite3* db, const std::string& key, const std::string& value,
                  const std::string& now);

// The value, or none when there is no row.
std::optional<std::string> readSetting(sqlite3* db, const std::string& key);

// Removes the row; an unknown key is not an error.
void deleteSetting(sqlite3* db, const std::string& key);

}  // namespace tessaline
