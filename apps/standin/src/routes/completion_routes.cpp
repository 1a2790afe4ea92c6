// Managed answers: one reply, or a stream of server-sent events.
#include <chrono>
#include <memory>

#include "answer/event_channel.hpp"
#include "answer/orchestrator.hpp"
#include "catalogue/expertise_catalogue.hpp"
#include "expertise/expertise_texts.hpp"
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/account_search.hpp"
#include "routes/service_context.hpp"

namespace standin {

namespace {

// Looked up once while the program loads, not for each request. It caps the results of each query,
// not those of a whole search.
const std::size_t kSearchResultsPerQuery = orchestratorLimit("searchResultsPerQuery");

// Everything checked before an answer starts, so a refusal is a plain error reply.
struct PreparedAnswer {
  Identity identity;
  CompletionRequest request;
  AnswerProfile profile;
  CompletionDirective directive;
};

// Refuses by throwing, which `guarded` turns into the error reply. Both routes call this before
// any answering starts, so on the streaming route a refusal still carries its own status code.
PreparedAnswer prepare(ServiceContext& context, const httplib::Request& req) {
  // Every request that reached the service is kept for a test, refused ones included.
  if (context.options.testControls) context.controls.recordRequest(req.body);
  PreparedAnswer prepared;
  // The first failing step decides the error: a request with a bad token and a malformed body is
  // answered for the token.
  prepared.identity = context.authenticate(req);
  prepared.request = parseCompletionRequest(parseObjectBody(req));
  const Account account = context.consentedAccountOf(prepared.identity);
  // Looks at the balance before the answer, because the cost is known only afterwards: 0 is
  // refused, while 1 micro is enough to start.
  if (account.creditRemainingMicros <= 0) {
    throw ApiError(402, "quota_exceeded",
                   "The free AI credit on this account is used up. Answers with your own API "
                   "key still work.");
  }
  // The profile comes from the stored account and not from the request body, so a caller cannot
  // choose another family or place for one answer.
  prepared.profile.family = familyOf(account.occupationId);
  prepared.profile.jurisdiction = account.jurisdiction;
  prepared.profile.occupationId = account.occupationId;
  prepared.profile.occupationText = account.occupation;
  prepared.profile.region = account.jurisdictionRegion;
  // Called only once every check above has passed, so a refused request never reaches the
  // directive queue.
  if (context.options.testControls) prepared.directive = context.controls.takeNext();
  return prepared;
}

// Runs the answer and charges it once, whoever is still listening.
CompletionOutcome answerAndCharge(ServiceContext& context, const PreparedAnswer& prepared,
                                  const ProgressSink& progress) {
  // Stays empty when search is unavailable. Otherwise the function holds `prepared` by reference,
  // so the caller must keep that object alive for the whole run.
  SearchPort search;
  if (context.search->available()) {
    search = [&context, &prepared](const std::vector<std::string>& queries) {
      return searchForAccount(context, prepared.identity, queries, prepared.profile.family,
                              prepared.profile.jurisdiction, kSearchResultsPerQuery);
    };
  }
  CompletionOutcome outcome =
      runCompletion(prepared.request, prepared.profile, *context.model, prepared.directive,
                    context.controls, context.jobs.stopping(), progress, search);
  // An outcome without a result costs the account nothing.
  if (outcome.result) context.store->charge(prepared.identity.subject, outcome.costMicros);
  return outcome;
}

}  // namespace

void registerCompletionRoutes(httplib::Server& server, ServiceContext& context) {
  server.Post("/ai/complete",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const PreparedAnswer prepared = prepare(context, req);
                // No progress sink here: the handler waits for the whole answer, then replies
                // once.
                const CompletionOutcome outcome = answerAndCharge(context, prepared, nullptr);
                if (outcome.result) {
                  replyJson(res, 200, *outcome.result);
                } else {
                  replyJson(res, outcome.status, {{"error", outcome.error}});
                }
              }));

  server.Post(
      "/ai/complete/stream",
      guarded([&context](const httplib::Request& req, httplib::Response& res) {
        // Shared because the job and the stream reader both run on after this handler has
        // returned. Each keeps its own pointer, so whichever ends last frees the channel.
        auto prepared = std::make_shared<PreparedAnswer>(prepare(context, req));
        auto channel = std::make_shared<EventChannel>();
        context.jobs.start([&context, prepared, channel] {
          const CompletionOutcome outcome =
              answerAndCharge(context, *prepared, [&channel](const nlohmann::json& event) {
                channel->push({"progress", event.dump()});
              });
          if (outcome.result) {
            channel->push({"done", outcome.result->dump()});
          } else {
            // The stream's own status is already settled by now, so a failure travels as an event
            // with the status inside its data.
            channel->push(
                {"error",
                 nlohmann::json{{"status", outcome.status}, {"error", outcome.error}}.dump()});
          }
          // Without the close, the reader below would keep sending heartbeats and never finish.
          channel->close();
        });

        const auto heartbeat = std::chrono::milliseconds(context.options.heartbeatMs);
        const std::optional<int> dropAfter = prepared->directive.dropAfter;
        res.set_header("Cache-Control", "no-cache");
        // Tells nginx and proxies that honour this header not to buffer, so each event is passed
        // on as it is written.
        res.set_header("X-Accel-Buffering", "no");
        // httplib calls this after the handler returns, so it captures by value. One call serves
        // the whole stream: returning false abandons the connection, while `sink.done()` ends the
        // reply properly.
        res.set_chunked_content_provider(
            "text/event-stream", [channel, heartbeat, dropAfter](size_t, httplib::DataSink& sink) {
              // Counts events but not heartbeats. With `dropAfter` 2, two events are written and
              // the arrival of a third ends the connection unsent; with 0 not even the first goes
              // out.
              int sent = 0;
              StreamEvent event;
              for (;;) {
                switch (channel->next(heartbeat, event)) {
                  case EventChannel::Wait::Event:
                    // A test asked for the connection to drop here, as a network would.
                    if (dropAfter && sent >= *dropAfter) return false;
                    {
                      const std::string frame = frameEvent(event);
                      // A failed write means the listener has gone. Only this reader stops: the
                      // job goes on and still charges for its result.
                      if (!sink.write(frame.data(), frame.size())) return false;
                    }
                    ++sent;
                    break;
                  case EventChannel::Wait::Timeout: {
                    const std::string beat = heartbeatFrame();
                    if (!sink.write(beat.data(), beat.size())) return false;
                    break;
                  }
                  case EventChannel::Wait::Closed:
                    sink.done();
                    return true;
                }
              }
            });
      }));
}

}  // namespace standin
