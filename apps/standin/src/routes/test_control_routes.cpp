// Test controls: steer the next answer and set an account's credit. Registered only when the
// service was started with --test-controls.
#include <algorithm>

#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/service_context.hpp"

namespace standin {

void registerTestControlRoutes(httplib::Server& server, ServiceContext& context) {
  // Without the flag none of the /test/ paths below is added to the server.
  if (!context.options.testControls) return;

  server.Post("/test/next-completion",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const nlohmann::json body = parseObjectBody(req);
                CompletionDirective directive;
                // A missing fail and a null one both mean that no failure is asked for.
                if (body.contains("fail") && !body["fail"].is_null()) {
                  const nlohmann::json& fail = body["fail"];
                  if (!fail.is_object()) throw invalidRequest("The field fail must be an object.");
                  CompletionDirective::Failure failure;
                  failure.code = requiredString(fail, "code");
                  failure.message = requiredString(fail, "message");
                  // An omitted status gives 500; the bounds 400 and 599 are themselves accepted.
                  failure.status = static_cast<int>(optionalCount(fail, "status").value_or(500));
                  if (failure.status < 400 || failure.status > 599) {
                    throw invalidRequest("The failure status must be from 400 to 599.");
                  }
                  directive.fail = failure;
                }
                // Leaving stall out is the same as sending false.
                directive.stall = optionalBool(body, "stall").value_or(false);
                if (std::optional<long long> drop = optionalCount(body, "dropAfterEvents")) {
                  // The cap comes before the cast so that the count fits an int: 5,000,000 becomes
                  // 1,000,000. Zero is kept and drops the stream before its first event.
                  directive.dropAfter = static_cast<int>(std::min<long long>(*drop, 1'000'000));
                }
                // The answer stays unset when the field is absent or null, which keeps "no answer
                // given" apart from any text that was sent.
                if (body.contains("answer") && !body["answer"].is_null()) {
                  directive.answer = requiredString(body, "answer");
                }
                // The directive is built locally and handed over only once the whole body has
                // passed, so a refused call leaves the one set earlier in place.
                context.controls.setNext(directive);
                res.status = 204;
              }));

  // The completion requests received, oldest first, each as the JSON text that arrived.
  server.Get("/test/completions",
             guarded([&context](const httplib::Request&, httplib::Response& res) {
               nlohmann::json bodies = nlohmann::json::array();
               // The bodies go in as JSON strings and are not parsed. They were recorded before
               // any check, so a malformed request shows up here just as it came.
               for (std::string& body : context.controls.recordedRequests()) {
                 bodies.push_back(std::move(body));
               }
               replyJson(res, 200, {{"requests", bodies}});
             }));

  server.Post("/test/release", guarded([&context](const httplib::Request&, httplib::Response& res) {
                context.controls.release();
                res.status = 204;
              }));

  server.Post(
      "/test/credit", guarded([&context](const httplib::Request& req, httplib::Response& res) {
        const nlohmann::json body = parseObjectBody(req);
        const std::string subject = requiredString(body, "subject");
        const std::optional<long long> credit = optionalCount(body, "creditRemainingMicros");
        // Zero is a valid credit and makes the account's next managed answer fail with 402
        // quota_exceeded; only a missing value is refused.
        if (!credit) throw invalidRequest("The field creditRemainingMicros is required.");
        const std::optional<std::string> plan = optionalString(body, "plan");
        if (plan && !isPlan(*plan)) throw invalidRequest("That plan does not exist.");
        // The subject must already have an account; an unknown one is refused before anything is
        // changed.
        if (!context.store->find(subject)) {
          throw ApiError(404, "not_found", "There is no account with that subject.");
        }
        const Account account = context.store->update(subject, "", [&](Account& stored) {
          // The credit is replaced, not added to: sending 500 to an account that holds 2000 leaves
          // 500. The plan changes only when one was sent, and the reply shows the account as
          // updated.
          stored.creditRemainingMicros = *credit;
          if (plan) stored.plan = *plan;
        });
        replyJson(res, 200, accountResponse(account, context.store->freeCreditMicros()));
      }));
}

}  // namespace standin
