#include "protocol/dispatcher.hpp"

#include <exception>
#include <new>
#include <optional>

#include "base/json_depth.hpp"
#include "base/json_params.hpp"
#include "base/utf8.hpp"

namespace engine {
namespace {

Json failure(const Json& id, std::string message) {
  Json reply = Json::object();
  reply["id"] = id;
  reply["ok"] = false;
  reply["error"] = Json{{"message", std::move(message)}};
  return reply;
}

bool isBlank(std::string_view line) {
  for (const char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace

std::string serialiseReply(const Json& reply) {
  return reply.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string Dispatcher::oversizedReply() {
  return serialiseReply(failure(nullptr,
                                "That request is too large for the local engine: send at most "
                                "64 MiB of text at a time."));
}

std::string Dispatcher::handle(std::string_view line) const {
  std::string reply;
  JsonOut out([&](std::string_view piece) { reply.append(piece); });
  handle(std::string(line), out);
  out.flush();
  return reply;
}

bool Dispatcher::handle(std::string&& ownedLine, JsonOut& out) const {
  std::string line = std::move(ownedLine);
  if (isBlank(line)) return false;
  const auto fail = [&](const Json& id, std::string message) {
    out.value(failure(id, std::move(message)));
    return true;
  };
  // Text from anywhere can be scanned: invalid UTF-8 becomes U+FFFD (copying the line only when
  // it needs it), and the reader repairs escapes of lone surrogates. Nesting is limited while
  // parsing, so no later copy or write of the value can run out of stack.
  std::optional<std::string> repaired;
  if (!tessaline::base::isValidUtf8(line)) repaired = tessaline::base::repairUtf8(line);
  auto parsed = tessaline::base::parseJson<Json>(repaired ? std::string_view(*repaired) : line,
                                                 {.markAtDepth = 1});
  // The value holds all the request says: its text is not kept while the method runs.
  repaired.reset();
  line = std::string();
  if (!parsed.ok()) return fail(nullptr, "That request line is not valid JSON.");
  const Json& request = parsed.value;
  if (!request.is_object())
    return fail(nullptr, "A request must be a JSON object with an id and a method.");
  const auto idMember = request.find("id");
  const Json id = idMember == request.end() || tessaline::base::isTooDeep(*idMember) ? Json(nullptr)
                                                                                     : *idMember;
  const auto method = request.find("method");
  if (method == request.end() || !method->is_string())
    return fail(id, "The request names no method.");
  const std::string& name = method->get_ref<const std::string&>();
  const auto entry = table_.find(name);
  if (entry == table_.end())
    return fail(id, "The local engine has no method named \"" + name + "\".");
  const auto paramsMember = request.find("params");
  static const Json kNoParams = Json::object();
  const Json& params =
      paramsMember == request.end() || paramsMember->is_null() ? kNoParams : *paramsMember;
  if (tessaline::base::isTooDeep(params))
    return fail(id,
                "The parameters of \"" + name + "\" are " + tessaline::base::tooDeepReason() + ".");
  if (!params.is_object())
    return fail(id, "The parameters of \"" + name + "\" must be a JSON object.");
  try {
    const Result result = entry->second(params);
    // An ordinary result is made whole before the reply starts, so a failure still gets its own
    // reply. A written one cannot fail part way short of running out of memory.
    std::string text;
    if (!result.isWritten()) text = serialiseReply(result.value());
    // The same members in the same order as a reply tree would have: {"id", "ok", "result"}.
    out.raw("{\"id\":");
    out.value(id);
    out.raw(",\"ok\":true,\"result\":");
    if (result.isWritten()) {
      result.write(out);
    } else {
      out.raw(text);
    }
    out.raw("}");
    return true;
  } catch (const MethodError& e) {
    return fail(id, e.what());
  } catch (const base::ParamError& e) {
    return fail(id, e.what());
  } catch (const std::bad_alloc&) {
    return fail(id, "The local engine ran out of memory for that request.");
  } catch (const nlohmann::json::exception&) {
    return fail(id, "The parameters of \"" + name + "\" are not of the expected kinds.");
  } catch (const std::exception&) {
    return fail(id, "The local engine could not complete that.");
  }
}

}  // namespace engine
