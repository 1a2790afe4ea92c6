#include "engine/engine_reply.hpp"

#include <cstddef>
#include <cstdint>

#include "base/json_depth.hpp"
#include "base/trim.hpp"
#include "engine/engine_error.hpp"

namespace tessaline {

std::optional<EngineReply> readReply(std::string_view line, std::uint64_t id) {
  std::string_view body = base::trim(line);
  if (body.empty()) return std::nullopt;
  Json value = base::parseJson<Json>(body).value;
  if (value.is_discarded() || !value.is_object()) return std::nullopt;

  auto idMember = value.find("id");
  if (idMember == value.end() || !idMember->is_number_unsigned() ||
      idMember->get<std::uint64_t>() != id) {
    return std::nullopt;
  }

  EngineReply reply;
  auto ok = value.find("ok");
  reply.ok = ok != value.end() && ok->is_boolean() && ok->get<bool>();
  if (reply.ok) {
    auto result = value.find("result");
    if (result != value.end()) reply.result = std::move(*result);
    return reply;
  }
  reply.failureMessage = kEngineFailedMessage;
  auto error = value.find("error");
  if (error != value.end() && error->is_object()) {
    auto message = error->find("message");
    if (message != error->end() && message->is_string()) {
      reply.failureMessage = message->get<std::string>();
    }
  }
  return reply;
}

std::optional<Json> readProgress(std::string_view line, std::uint64_t id) {
  std::string_view body = base::trim(line);
  if (body.empty()) return std::nullopt;
  Json value = base::parseJson<Json>(body).value;
  if (value.is_discarded() || !value.is_object() || value.contains("id")) return std::nullopt;
  auto method = value.find("method");
  auto params = value.find("params");
  if (method == value.end() || *method != "progress" || params == value.end() ||
      !params->is_object()) {
    return std::nullopt;
  }
  auto isCount = [&](const char* name) {
    auto member = params->find(name);
    return member != params->end() && member->is_number_unsigned();
  };
  if (!isCount("requestId") || (*params)["requestId"].get<std::uint64_t>() != id ||
      !isCount("done") || !isCount("total")) {
    return std::nullopt;
  }
  Json progress{{"done", (*params)["done"]}, {"total", (*params)["total"]}};
  auto unit = params->find("unit");
  progress["unit"] = unit != params->end() && unit->is_string() ? *unit : Json("page");
  return progress;
}

}  // namespace tessaline
