/*
 * Turns a request body into a checked JSON object and writes results and errors back as JSON. The
 * body goes through parseObjectBody first; the typed readers then pick out single members through
 * one shared lookup and throw an error that names the field when its type is wrong.
 */
#include "http/json_io.hpp"

#include "base/json_depth.hpp"
#include "http/api_error.hpp"

namespace standin {

nlohmann::json errorBody(const std::string& code, const std::string& message) {
  return {{"error", {{"code", code}, {"message", message}}}};
}

// dump() throws when a string in the body is not valid UTF-8, so text must be valid before it gets
// here.
void replyJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void replyError(httplib::Response& res, int status, const std::string& code,
                const std::string& message) {
  replyJson(res, status, errorBody(code, message));
}

nlohmann::json parseObjectBody(const httplib::Request& req) {
  if (req.body.size() > kMaxBodyBytes) {
    throw ApiError(413, "payload_too_large", "The request is larger than 1 MiB.");
  }
  auto parsed = tessaline::base::parseJson<nlohmann::json>(req.body);
  // Asked before the general ok() test, so that nesting that is too deep is refused with its own
  // reason.
  if (parsed.problem == tessaline::base::JsonProblem::tooDeep)
    throw invalidRequest("The request body is " + tessaline::base::tooDeepReason() + ".");
  if (!parsed.ok()) throw invalidRequest("The request body is not valid JSON.");
  nlohmann::json body = std::move(parsed.value);
  if (!body.is_object()) throw invalidRequest("The request body must be a JSON object.");
  return body;
}

namespace {
// Points into body, so the result holds only while body lives unchanged. A null member gives a
// pointer to a null value, not nullptr, which lets isNullMember tell null from absent.
const nlohmann::json* member(const nlohmann::json& body, const std::string& field) {
  auto it = body.find(field);
  return it == body.end() ? nullptr : &*it;
}
}  // namespace

bool isNullMember(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = member(body, field);
  return value != nullptr && value->is_null();
}

std::optional<std::string> optionalString(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = member(body, field);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw invalidRequest("The field " + field + " must be a string.");
  return value->get<std::string>();
}

std::string requiredString(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = member(body, field);
  if (value == nullptr || !value->is_string()) {
    throw invalidRequest("The field " + field + " must be a string.");
  }
  return value->get<std::string>();
}

std::optional<bool> optionalBool(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = member(body, field);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) throw invalidRequest("The field " + field + " must be true or false.");
  return value->get<bool>();
}

std::optional<long long> optionalCount(const nlohmann::json& body, const std::string& field) {
  const nlohmann::json* value = member(body, field);
  if (value == nullptr || value->is_null()) return std::nullopt;
  // 3.0 is stored as a float and fails the first test. An integer too large for long long, such as
  // 9223372036854775808, turns negative in the conversion and is refused as well.
  if (!value->is_number_integer() || value->get<long long>() < 0) {
    throw invalidRequest("The field " + field + " must be a whole number, not negative.");
  }
  return value->get<long long>();
}

}  // namespace standin
