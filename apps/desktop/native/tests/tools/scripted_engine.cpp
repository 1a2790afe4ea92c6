// A local engine that answers from a script, for the host's document and chat tests.
//
// Beside the path it was started as (argv[0], the link the host found) it reads
// "script.json" afresh for every request: an object from method name to {"result": value}
// or {"error": "message"}. Every request line it receives is appended to "requests.jsonl"
// there, so a test can see exactly what the host sent.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

Json readScript(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  Json script = Json::parse(text.str(), nullptr, false);
  return script.is_object() ? script : Json::object();
}

void emit(const Json& line) {
  const std::string text = line.dump() + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int, char** argv) {
  const fs::path dir = fs::path(argv[0]).parent_path();
  std::string line;
  while (std::getline(std::cin, line)) {
    {
      std::ofstream log(dir / "requests.jsonl", std::ios::app);
      log << line << "\n";
    }
    Json request = Json::parse(line, nullptr, false);
    if (!request.is_object()) continue;
    const Json id = request.value("id", Json());
    const std::string method = request.value("method", "");
    const Json script = readScript(dir / "script.json");
    if (!script.contains(method)) {
      emit({{"id", id}, {"ok", false}, {"error", {{"message", "unscripted " + method}}}});
    } else if (script[method].contains("error")) {
      emit({{"id", id}, {"ok", false}, {"error", {{"message", script[method]["error"]}}}});
    } else {
      emit({{"id", id}, {"ok", true}, {"result", script[method].value("result", Json())}});
    }
  }
  return 0;
}
