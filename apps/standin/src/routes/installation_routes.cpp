// Installation reports: counted, and linked to the account when a token comes with them.
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/service_context.hpp"
#include "store/clock.hpp"

namespace standin {

namespace {

// Length is measured in bytes and the limit itself is allowed: with a limit of 64, an id of 64
// bytes passes and one of 65 is refused.
std::string bounded(const nlohmann::json& body, const char* field, std::size_t limit) {
  std::string value = requiredString(body, field);
  if (value.empty() || value.size() > limit) {
    throw invalidRequest(std::string("The field ") + field + " must be 1 to " +
                         std::to_string(limit) + " characters.");
  }
  return value;
}

}  // namespace

void registerInstallationRoutes(httplib::Server& server, ServiceContext& context) {
  server.Post("/installations",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                // A report without a token is accepted, but one with an invalid token is refused
                // outright and not recorded as anonymous.
                const std::optional<Identity> identity = context.authenticateOptional(req);
                const nlohmann::json body = parseObjectBody(req);
                InstallationRecord report;
                const std::string id = bounded(body, "installationId", 64);
                report.platform = requiredString(body, "platform");
                if (report.platform != "macos" && report.platform != "windows" &&
                    report.platform != "linux") {
                  throw invalidRequest("The platform must be macos, windows or linux.");
                }
                report.osVersion = bounded(body, "osVersion", 200);
                report.appVersion = bounded(body, "appVersion", 64);
                // The time is the service's own; the body has no say in it.
                report.lastSeen = nowRfc3339();
                if (identity) report.accountId = identity->subject;
                // Reached only when every field has passed, so a refused report records nothing.
                // The id is handed over beside the record, not inside it.
                context.store->recordInstallation(id, report);
                res.status = 204;
              }));
}

}  // namespace standin
