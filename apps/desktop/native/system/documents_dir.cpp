/*
 * Finds the person's documents folder by reading user-dirs.dirs under the configuration folder.
 * documentsFolder supplies the home folder and the file's text, documentsFolderIn picks the line,
 * and valueOf decodes its quoted path. When that names nothing, an existing ~/Documents is used,
 * then the home folder itself.
 */
#include "system/documents_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/trim.hpp"

namespace tessaline {

namespace {

constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Relative values are invalid by the base-directory rules and are ignored.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// The quoted value after `KEY=`: "$HOME/…" or "/…", backslash escaping the next character.
std::optional<std::filesystem::path> valueOf(std::string_view rest,
                                             const std::filesystem::path& home) {
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  rest.remove_prefix(1);
  std::string path;
  bool fromHome = false;
  if (rest.starts_with("$HOME")) {
    rest.remove_prefix(5);
    // Guards against a longer variable name: "$HOMES/x" is refused, while "$HOME" alone and
    // "$HOME/x" go on.
    if (!rest.empty() && rest.front() != '/' && rest.front() != '"') return std::nullopt;
    fromHome = true;
  } else if (rest.empty() || rest.front() != '/') {
    return std::nullopt;
  }
  bool closed = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') {
      closed = true;
      break;
    }
    // Steps over the backslash so the next character is taken literally; an escaped quote
    // therefore does not end the value.
    if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
    path += rest[i];
  }
  if (!closed) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!fromHome) return std::filesystem::path(path);
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  // Leading slashes had to go, because joining an absolute path would discard `home`.
  // "$HOME/Docs/" shrinks to "/Docs", then "Docs", and gives home/Docs; "$HOME/" shrinks to
  // nothing and gives home.
  return path.empty() ? home : home / path;
}

}  // namespace

std::optional<std::filesystem::path> documentsFolderIn(std::string_view userDirs,
                                                       const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  std::istringstream lines{std::string(userDirs)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = base::trim(line);
    if (text.empty() || text.front() == '#' || !text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    text = base::trim(text);
    // Requiring "=" straight after the key and optional blanks skips longer keys that merely begin
    // with it.
    if (text.empty() || text.front() != '=') continue;
    text.remove_prefix(1);
    // The last line naming the key wins, as in the desktop's own reader.
    found = valueOf(base::trim(text), home);
  }
  return found;
}

std::optional<std::filesystem::path> documentsFolder() {
  const std::optional<std::filesystem::path> home = absoluteFromEnvironment("HOME");
  // The only case with no answer; past this point there is at least the home folder.
  if (!home) return std::nullopt;
  const std::filesystem::path config =
      absoluteFromEnvironment("XDG_CONFIG_HOME").value_or(*home / ".config");
  std::ifstream in(config / "user-dirs.dirs");
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    if (auto named = documentsFolderIn(text.str(), *home)) return named;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(*home / "Documents", ec)) return *home / "Documents";
  return home;
}

}  // namespace tessaline
