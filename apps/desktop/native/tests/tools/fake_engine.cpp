// A scripted stand-in for the local engine, for the host's link tests. It speaks the line
// protocol and misbehaves on cue, by method name.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

int gArgc = 0;
char** gArgv = nullptr;

void emit(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void reply(const Json& id, const Json& result) {
  emit(Json{{"id", id}, {"ok", true}, {"result", result}}.dump() + "\n");
}

void fail(const Json& id, const std::string& message) {
  emit(Json{{"id", id}, {"ok", false}, {"error", {{"message", message}}}}.dump() + "\n");
}

// Every request heard so far, by method and params, for "heard".
Json gHeard = Json::array();

void handle(const std::string& raw) {
  Json request = Json::parse(raw, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return;
  const Json id = request.value("id", Json());
  const std::string method = request.value("method", "");
  const Json params = request.value("params", Json());
  const std::string idText = id.dump();
  gHeard.push_back(Json{{"method", method}, {"params", params}});

  if (method == "echo" || method == "summary.text") {
    reply(id, {{"params", params}, {"raw", raw}});
  } else if (method == "ping") {
    reply(id, {{"pong", true}});
  } else if (method == "whoami") {
    Json argv = Json::array();
    for (int i = 1; i < gArgc; ++i) argv.push_back(gArgv[i]);
    reply(id, {{"id", id},
               {"pid", static_cast<long>(::getpid())},
               {"cwd", std::filesystem::current_path().string()},
               {"argv", argv}});
  } else if (method == "noisy") {
    // Everything but the last line must be passed over by the host.
    emit("engine starting, loading detectors\n");
    emit("\n");
    emit("   \t \n");
    emit("{not json at all\n");
    emit("[1, 2, 3]\n");
    emit("{\"ok\":true,\"result\":\"no id\"}\n");
    emit("{\"id\":\"" + idText + "\",\"ok\":true,\"result\":\"id as text\"}\n");
    emit("{\"id\":" + idText + ".5,\"ok\":true,\"result\":\"not this id\"}\n");
    emit("{\"id\":-1,\"ok\":true,\"result\":\"negative\"}\n");
    reply(id.get<std::uint64_t>() + 1, "a later id");
    reply(id.get<std::uint64_t>() - 1, "an earlier id");
    emit("  {\"id\":" + idText + ",\"ok\":true,\"result\":\"found\"}  \r\n");
  } else if (method == "noResult") {
    emit("{\"id\":" + idText + ",\"ok\":true}\n");
  } else if (method == "failBare") {
    emit("{\"id\":" + idText + ",\"ok\":false}\n");
  } else if (method == "failOdd") {
    // `ok` that is not exactly true is a failure; a message that is not text is not shown.
    emit("{\"id\":" + idText + ",\"ok\":\"true\",\"result\":1,\"error\":{\"message\":42}}\n");
  } else if (method == "failWith") {
    fail(id, params.value("message", ""));
  } else if (method == "exit") {
    std::exit(params.value("code", 0));
  } else if (method == "exitMidReply") {
    emit("{\"id\":" + idText + ",\"ok\":tr");
    std::exit(0);
  } else if (method == "replyThenExit") {
    // The last line has no newline: the stream's end still ends the line.
    emit("{\"id\":" + idText + ",\"ok\":true,\"result\":\"last words\"}");
    std::exit(0);
  } else if (method == "badUtf8") {
    emit("a log line with \xff\xfe in it\n");
    reply(id, "too late");
  } else if (method == "stderr") {
    // Far more than a pipe holds: only works when standard error is not a pipe left unread.
    std::string chunk(64 * 1024, 'e');
    for (int i = 0; i < 32; ++i) std::cerr << chunk;
    std::cerr.flush();
    reply(id, "done");
  } else if (method == "big") {
    reply(id, std::string(params.value("size", 0), 'x'));
  } else if (method == "lines") {
    // Writes the lines given, "{ID}" standing for this request's id; with `exit`, the last one
    // breaks off without its newline and the engine exits.
    const Json lines = params.value("lines", Json::array());
    const bool exitAfter = params.value("exit", false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i].get<std::string>();
      for (std::size_t at; (at = line.find("{ID}")) != std::string::npos;) {
        line.replace(at, 4, idText);
      }
      const bool last = i + 1 == lines.size();
      emit(exitAfter && last ? line : line + "\n");
    }
    if (exitAfter) std::exit(0);
  } else if (method == "heard") {
    reply(id, {{"heard", gHeard}});
  } else if (method == "silent") {
    // Never answers; ends only when killed or when its input closes.
  } else {
    fail(id, "unknown method " + method);
  }
}

}  // namespace

int main(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
  std::string line;
  while (std::getline(std::cin, line)) handle(line);
  return 0;
}
