// The model catalogue and usage: what can answer, and what answers have cost.
#include "answer/offline_answerer.hpp"
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/service_context.hpp"

namespace standin {

namespace {

nlohmann::json modelEntry(const std::string& id, const std::string& label,
                          const std::string& provider, long long contextWindow) {
  return {{"id", id}, {"label", label}, {"provider", provider}, {"contextWindow", contextWindow}};
}

// The upstream model comes first and only when one is configured. The two offline entries are
// added in either case, so the list is never empty.
nlohmann::json modelsOnOffer(const StandinOptions& options) {
  nlohmann::json models = nlohmann::json::array();
  if (options.upstream) {
    // The model name doubles as id and label, because the entry has no separate label to draw on.
    models.push_back(
        modelEntry(options.upstream->model, options.upstream->model, "upstream", 128000));
  }
  models.push_back(
      modelEntry(OfflineAnswerer::kModelId, OfflineAnswerer::kModelLabel, "tessaline", 128000));
  models.push_back(modelEntry("tessaline-offline-brief", "Tessaline offline answerer (brief)",
                              "tessaline", 32000));
  return models;
}

long long countField(const nlohmann::json& body, const char* field) {
  std::optional<long long> value = optionalCount(body, field);
  // The test is for a missing value, not for zero, so a count of 0 is accepted and returned.
  if (!value) throw invalidRequest(std::string("The field ") + field + " is required.");
  return *value;
}

}  // namespace

void registerCatalogueRoutes(httplib::Server& server, ServiceContext& context) {
  server.Get("/ai/models", guarded([&context](const httplib::Request& req, httplib::Response& res) {
               // Uses accountOf, not consentedAccountOf, so the catalogue can be read before the
               // legal documents are accepted. A first call creates the account.
               const Account account = context.accountOf(context.authenticate(req));
               replyJson(res, 200,
                         {{"tessalineConfigured", true},
                          {"byokAllowed", byokAllowed(account.plan)},
                          {"models", modelsOnOffer(context.options)},
                          {"freeCreditMicros", context.store->freeCreditMicros()},
                          {"webSearch", context.search->available()}});
             }));

  server.Get("/ai/usage", guarded([&context](const httplib::Request& req, httplib::Response& res) {
               const Account account = context.accountOf(context.authenticate(req));
               replyJson(res, 200,
                         {{"usage",
                           {{"creditRemainingMicros", account.creditRemainingMicros},
                            {"lifetimeCostMicros", account.lifetimeCostMicros}}},
                          {"limits", {{"freeCreditMicros", context.store->freeCreditMicros()}}}});
             }));

  // The whole body is checked before consent, and consent before the update, so a refused report
  // leaves the counters as they were.
  server.Post(
      "/ai/usage/external",
      guarded([&context](const httplib::Request& req, httplib::Response& res) {
        const Identity identity = context.authenticate(req);
        const nlohmann::json body = parseObjectBody(req);
        const std::string provider = requiredString(body, "provider");
        if (provider != "openai" && provider != "anthropic" && provider != "gemini" &&
            provider != "openrouter") {
          throw invalidRequest("The provider must be openai, anthropic, gemini or openrouter.");
        }
        const std::string model = requiredString(body, "model");
        // size() counts bytes, so a name with characters outside ASCII reaches the limit of 200
        // with fewer than 200 characters.
        if (model.empty() || model.size() > 200) {
          throw invalidRequest("The field model must be 1 to 200 characters.");
        }
        const long long input = countField(body, "inputTokens");
        const long long output = countField(body, "outputTokens");
        // Called for its check alone: the field must be present, but the value is not stored.
        countField(body, "latencyMs");
        const std::string outcome = requiredString(body, "outcome");
        // Both outcomes are counted alike below; a failed answer still adds one answer and its
        // tokens.
        if (outcome != "succeeded" && outcome != "failed") {
          throw invalidRequest("The outcome must be succeeded or failed.");
        }
        // Also read only for the check; the value goes no further.
        optionalString(body, "workspaceId");
        context.consentedAccountOf(identity);
        // Only counts are kept; an own-key answer costs the free credit nothing.
        context.store->update(identity.subject, identity.email, [&](Account& stored) {
          // A report of 1200 input and 300 output tokens adds 1, 1200 and 300 to the three totals
          // and leaves creditRemainingMicros alone.
          stored.externalAnswers += 1;
          stored.externalInputTokens += input;
          stored.externalOutputTokens += output;
        });
        res.status = 204;
      }));
}

}  // namespace standin
