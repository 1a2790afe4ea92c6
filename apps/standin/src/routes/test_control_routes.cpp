// Test controls: steer the next answer and set an account's credit. Registered only when the
// service was started with --test-controls.
#include <algorithm>

#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/service_context.hpp"

namespace standin {

void register_test_control_routes(httplib::Server& server, ServiceContext& context) {
  if (!context.options.testControls) return;

  server.Post("/test/next-completion",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const nlohmann::json body = parse_object_body(req);
                CompletionDirective directive;
                if (body.contains("fail") && !body["fail"].is_null()) {
                  const nlohmann::json& fail = body["fail"];
                  if (!fail.is_object()) throw invalid_request("The field fail must be an object.");
                  CompletionDirective::Failure failure;
                  failure.code = required_string(fail, "code");
                  failure.message = required_string(fail, "message");
                  failure.status = static_cast<int>(optional_count(fail, "status").value_or(500));
                  if (failure.status < 400 || failure.status > 599) {
                    throw invalid_request("The failure status must be from 400 to 599.");
                  }
                  directive.fail = failure;
                }
                directive.stall = optional_bool(body, "stall").value_or(false);
                if (std::optional<long long> drop = optional_count(body, "dropAfterEvents")) {
                  directive.dropAfter = static_cast<int>(std::min<long long>(*drop, 1'000'000));
                }
                context.controls.set_next(directive);
                res.status = 204;
              }));

  // The completion requests received, oldest first, each as the JSON text that arrived.
  server.Get("/test/completions",
             guarded([&context](const httplib::Request&, httplib::Response& res) {
               nlohmann::json bodies = nlohmann::json::array();
               for (std::string& body : context.controls.recorded_requests()) {
                 bodies.push_back(std::move(body));
               }
               reply_json(res, 200, {{"requests", bodies}});
             }));

  server.Post("/test/release", guarded([&context](const httplib::Request&, httplib::Response& res) {
                context.controls.release();
                res.status = 204;
              }));

  server.Post(
      "/test/credit", guarded([&context](const httplib::Request& req, httplib::Response& res) {
        const nlohmann::json body = parse_object_body(req);
        const std::string subject = required_string(body, "subject");
        const std::optional<long long> credit = optional_count(body, "creditRemainingMicros");
        if (!credit) throw invalid_request("The field creditRemainingMicros is required.");
        const std::optional<std::string> plan = optional_string(body, "plan");
        if (plan && !is_plan(*plan)) throw invalid_request("That plan does not exist.");
        if (!context.store->find(subject)) {
          throw ApiError(404, "not_found", "There is no account with that subject.");
        }
        const Account account = context.store->update(subject, "", [&](Account& stored) {
          stored.creditRemainingMicros = *credit;
          if (plan) stored.plan = *plan;
        });
        reply_json(res, 200, account_response(account, context.store->free_credit_micros()));
      }));
}

}  // namespace standin
