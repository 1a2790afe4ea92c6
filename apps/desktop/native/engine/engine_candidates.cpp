#include "engine/engine_candidates.hpp"

#include <system_error>

namespace tessaline {

namespace {

namespace fs = std::filesystem;

// The parent folder, or nullopt for a path that has none ("/" or an empty path).
std::optional<fs::path> parentOf(const fs::path& path) {
  if (path.empty() || !path.has_relative_path()) return std::nullopt;
  // "a/b/" names the folder b: its parent is "a", not "a/b".
  fs::path named = path.has_filename() ? path : path.parent_path();
  return named.parent_path();
}

EngineCandidate interpreter(fs::path program) {
  return {std::move(program), {"-m", "tessaline_engine"}};
}

EngineCandidate standalone(fs::path program) {
  return {std::move(program), {}};
}

}  // namespace

std::vector<EngineCandidate> engineCandidates(const std::optional<std::string>& enginePython,
                                              const fs::path& executableDir) {
  std::vector<EngineCandidate> out;
  if (enginePython) out.push_back(interpreter(*enginePython));
  if (executableDir.empty()) return out;

  // Inside an application bundle the executable's parent is "Contents".
  if (auto contents = parentOf(executableDir)) {
    out.push_back(standalone(*contents / "Resources" / "engine" / "tessaline-engine"));
  }
  out.push_back(standalone(executableDir / "engine" / "tessaline-engine"));
  out.push_back(standalone(executableDir / "tessaline-engine"));

  // A development tree keeps the engine in apps/engine with its own virtual environment.
  std::optional<fs::path> dir = executableDir;
  for (int level = 0; level < 7 && dir; ++level) {
    fs::path engineDir = *dir / "apps" / "engine";
    std::error_code ec;
    if (fs::is_directory(engineDir, ec)) {
      out.push_back(interpreter(engineDir / ".venv" / "Scripts" / "python.exe"));
      out.push_back(interpreter(engineDir / ".venv" / "bin" / "python"));
    }
    dir = parentOf(*dir);
  }
  return out;
}

std::optional<fs::path> interpreterWorkingDir(const fs::path& program) {
  std::optional<fs::path> dir = program;
  for (int up = 0; up < 3 && dir; ++up) dir = parentOf(*dir);
  // A relative interpreter path with exactly three parts leaves "": that is the host's folder.
  if (dir && dir->empty()) return std::nullopt;
  return dir;
}

}  // namespace tessaline
