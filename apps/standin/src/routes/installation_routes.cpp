// Installation reports: counted, and linked to the account when a token comes with them.
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/service_context.hpp"
#include "store/clock.hpp"

namespace standin {

namespace {

std::string bounded(const nlohmann::json& body, const char* field, std::size_t limit) {
  std::string value = required_string(body, field);
  if (value.empty() || value.size() > limit) {
    throw invalid_request(std::string("The field ") + field + " must be 1 to " +
                          std::to_string(limit) + " characters.");
  }
  return value;
}

}  // namespace

void register_installation_routes(httplib::Server& server, ServiceContext& context) {
  server.Post("/installations",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const std::optional<Identity> identity = context.authenticate_optional(req);
                const nlohmann::json body = parse_object_body(req);
                InstallationRecord report;
                const std::string id = bounded(body, "installationId", 64);
                report.platform = required_string(body, "platform");
                if (report.platform != "macos" && report.platform != "windows" &&
                    report.platform != "linux") {
                  throw invalid_request("The platform must be macos, windows or linux.");
                }
                report.osVersion = bounded(body, "osVersion", 200);
                report.appVersion = bounded(body, "appVersion", 64);
                report.lastSeen = now_rfc3339();
                if (identity) report.accountId = identity->subject;
                context.store->record_installation(id, report);
                res.status = 204;
              }));
}

}  // namespace standin
