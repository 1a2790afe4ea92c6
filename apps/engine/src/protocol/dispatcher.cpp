#include "protocol/dispatcher.hpp"

#include <exception>
#include <new>
#include <optional>

#include "base/json_depth.hpp"
#include "base/json_params.hpp"
#include "base/utf8.hpp"
#include "protocol/request_progress.hpp"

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
  if (isBlank(line)) return {};
  // Text from anywhere can be scanned: invalid UTF-8 becomes U+FFFD (copying the line only when
  // it needs it), and the reader repairs escapes of lone surrogates. Nesting is limited while
  // parsing, so no later copy or write of the value can run out of stack.
  std::optional<std::string> repaired;
  if (!tessaline::base::isValidUtf8(line)) repaired = tessaline::base::repairUtf8(line);
  auto parsed = tessaline::base::parseJson<Json>(repaired ? std::string_view(*repaired) : line,
                                                 {.markAtDepth = 1});
  repaired.reset();
  if (!parsed.ok()) return serialiseReply(failure(nullptr, "That request line is not valid JSON."));
  const Json& request = parsed.value;
  if (!request.is_object())
    return serialiseReply(
        failure(nullptr, "A request must be a JSON object with an id and a method."));
  const auto idMember = request.find("id");
  const Json id = idMember == request.end() || tessaline::base::isTooDeep(*idMember) ? Json(nullptr)
                                                                                     : *idMember;
  const auto method = request.find("method");
  if (method == request.end() || !method->is_string())
    return serialiseReply(failure(id, "The request names no method."));
  const std::string& name = method->get_ref<const std::string&>();
  const auto entry = table_.find(name);
  if (entry == table_.end())
    return serialiseReply(failure(id, "The local engine has no method named \"" + name + "\"."));
  const auto paramsMember = request.find("params");
  static const Json kNoParams = Json::object();
  const Json& params =
      paramsMember == request.end() || paramsMember->is_null() ? kNoParams : *paramsMember;
  if (tessaline::base::isTooDeep(params))
    return serialiseReply(failure(
        id, "The parameters of \"" + name + "\" are " + tessaline::base::tooDeepReason() + "."));
  if (!params.is_object())
    return serialiseReply(failure(id, "The parameters of \"" + name + "\" must be a JSON object."));
  try {
    const progress::RequestScope scope(id);
    Json result = entry->second(params);
    Json reply = Json::object();
    reply["id"] = id;
    reply["ok"] = true;
    reply["result"] = std::move(result);
    return serialiseReply(reply);
  } catch (const MethodError& e) {
    return serialiseReply(failure(id, e.what()));
  } catch (const base::ParamError& e) {
    return serialiseReply(failure(id, e.what()));
  } catch (const std::bad_alloc&) {
    return serialiseReply(failure(id, "The local engine ran out of memory for that request."));
  } catch (const nlohmann::json::exception&) {
    return serialiseReply(
        failure(id, "The parameters of \"" + name + "\" are not of the expected kinds."));
  } catch (const std::exception&) {
    return serialiseReply(failure(id, "The local engine could not complete that."));
  }
}

}  // namespace engine
