#pragma once
// Reading JSON request bodies and writing JSON replies and error bodies.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace standin {

// The largest request body any call accepts; larger ones are refused before they are read.
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

nlohmann::json errorBody(const std::string& code, const std::string& message);

// Writes `body` as the JSON reply with `status`.
void replyJson(httplib::Response& res, int status, const nlohmann::json& body);

// Writes the error body with `status`.
void replyError(httplib::Response& res, int status, const std::string& code,
                const std::string& message);

// Parses the request body as a JSON object; throws ApiError 400 otherwise.
nlohmann::json parseObjectBody(const httplib::Request& req);

// Typed readers of one member of a request object. Each throws ApiError 400 naming the field
// when the member is present with the wrong type; absent members give nullopt.
std::optional<std::string> optionalString(const nlohmann::json& body, const std::string& field);
std::string requiredString(const nlohmann::json& body, const std::string& field);
std::optional<bool> optionalBool(const nlohmann::json& body, const std::string& field);
std::optional<long long> optionalCount(const nlohmann::json& body, const std::string& field);

// Whether the member is present and null.
bool isNullMember(const nlohmann::json& body, const std::string& field);

}  // namespace standin
