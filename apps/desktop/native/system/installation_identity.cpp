/*
 * Keeps one UUID in a small file in the data directory and reports it with the platform and
 * versions. installationIdentity reads the file through parseUuid; when that gives nothing,
 * newUuid makes an id, which is written before the answer is built. Both ways end in hyphenate, so
 * the id has one spelling whichever form was read.
 */
#include "system/installation_identity.hpp"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/hex.hpp"
#include "base/trim.hpp"
#include "base/utf8.hpp"
#include "common/app_config.hpp"
#include "common/host_error.hpp"
#include "system/data_dir.hpp"

namespace tessaline {

namespace {

// isxdigit is undefined for negative values, which a plain char above 0x7f may have, hence the
// cast.
bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Groups of 8, 4, 4, 4 and 12 digits. Callers pass exactly 32, since substr throws when its start
// lies past the end.
std::string hyphenate(const std::string& hex32) {
  return hex32.substr(0, 8) + "-" + hex32.substr(8, 4) + "-" + hex32.substr(12, 4) + "-" +
         hex32.substr(16, 4) + "-" + hex32.substr(20, 12);
}

// 32 lowercase hex digits from the hyphenated 36-character form, or nullopt.
std::optional<std::string> fromHyphenated(std::string_view s) {
  if (s.size() != 36) return std::nullopt;
  std::string hex;
  for (size_t i = 0; i < s.size(); ++i) {
    // Each position counts the hyphens before it, as in 8 + 1 + 4 = 13. The 36 characters less
    // these four leave 32 digits.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return std::nullopt;
    } else if (isHex(s[i])) {
      hex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))));
    } else {
      return std::nullopt;
    }
  }
  return hex;
}

// Lowers `s` alone, so `prefix` must be given in lowercase.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> parseUuid(std::string_view text) {
  std::string_view s = base::trim(text);
  if (s.size() == 32) {
    std::string hex;
    for (char c : s) {
      if (!isHex(c)) return std::nullopt;
      hex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return hyphenate(hex);
  }
  std::optional<std::string> hex;
  if (s.size() == 36) {
    hex = fromHyphenated(s);
  } else if (s.size() == 38 && s.front() == '{' && s.back() == '}') {
    hex = fromHyphenated(s.substr(1, 36));
  } else if (s.size() == 45 && startsWithNoCase(s, "urn:uuid:")) {
    // 45 is the 9 characters of the prefix plus the 36 that substr(9) leaves.
    hex = fromHyphenated(s.substr(9));
  }
  if (!hex) return std::nullopt;
  return hyphenate(*hex);
}

std::string newUuid() {
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    throw vaultError("the installation id could not be kept: no random source");
  }
  // Puts version 4 in the high half of byte 6 and the variant bits 10 at the top of byte 8. Two
  // random bytes of 0xff become 0x4f and 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  return hyphenate(base::lowercaseHex(b));
}

std::optional<std::string> prettyNameFromOsRelease(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    // Quotes are removed only as a matching pair; the size check keeps a lone quote from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::string linuxVersionName() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    if (auto name = prettyNameFromOsRelease(text.str()); name && base::isValidUtf8(*name))
      return *name;
  }
  return "Linux";
}

Json installationIdentity(const std::optional<std::filesystem::path>& dataDir) {
  if (!dataDir) throw vaultError("no application data directory on this computer");
  const std::filesystem::path file = *dataDir / "installation-id";
  std::optional<std::string> id;
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      // Text that is not UTF-8 or not a UUID leaves `id` empty, just as an absent file does, so a
      // fresh id replaces it below.
      if (base::isValidUtf8(text.str())) id = parseUuid(text.str());
    }
  }
  if (!id) {
    std::error_code ec = preparePrivateFolder(*dataDir);
    if (!ec) ec = createPrivateFile(file);
    if (ec) throw vaultError("the installation id could not be kept: " + ec.message());
    std::string fresh = newUuid();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << fresh;
    // Closing flushes the stream, so a write that fails only at that point still shows in the
    // check after it.
    out.close();
    if (!out) {
      throw vaultError("the installation id could not be kept: " +
                       std::error_code(errno, std::generic_category()).message());
    }
    id = fresh;
  }
  return Json{{"installationId", *id},
              {"platform", "linux"},
              {"osVersion", linuxVersionName()},
              {"appVersion", std::string(kAppVersion)}};
}

}  // namespace tessaline
