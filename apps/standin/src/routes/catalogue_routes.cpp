// The model catalogue and usage: what can answer, and what answers have cost.
#include "answer/offline_answerer.hpp"
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "routes/service_context.hpp"

namespace standin {

namespace {

nlohmann::json model_entry(const std::string& id, const std::string& label,
                           const std::string& provider, long long context_window) {
  return {{"id", id}, {"label", label}, {"provider", provider}, {"contextWindow", context_window}};
}

nlohmann::json models_on_offer(const StandinOptions& options) {
  nlohmann::json models = nlohmann::json::array();
  if (options.upstream) {
    models.push_back(
        model_entry(options.upstream->model, options.upstream->model, "upstream", 128000));
  }
  models.push_back(
      model_entry(OfflineAnswerer::kModelId, OfflineAnswerer::kModelLabel, "tessaline", 128000));
  models.push_back(model_entry("tessaline-offline-brief", "Tessaline offline answerer (brief)",
                               "tessaline", 32000));
  return models;
}

long long count_field(const nlohmann::json& body, const char* field) {
  std::optional<long long> value = optional_count(body, field);
  if (!value) throw invalid_request(std::string("The field ") + field + " is required.");
  return *value;
}

}  // namespace

void register_catalogue_routes(httplib::Server& server, ServiceContext& context) {
  server.Get("/ai/models", guarded([&context](const httplib::Request& req, httplib::Response& res) {
               const Account account = context.account_of(context.authenticate(req));
               reply_json(res, 200,
                          {{"tessalineConfigured", true},
                           {"byokAllowed", byok_allowed(account.plan)},
                           {"models", models_on_offer(context.options)},
                           {"freeCreditMicros", context.store->free_credit_micros()},
                           {"webSearch", context.search->available()}});
             }));

  server.Get("/ai/usage", guarded([&context](const httplib::Request& req, httplib::Response& res) {
               const Account account = context.account_of(context.authenticate(req));
               reply_json(
                   res, 200,
                   {{"usage",
                     {{"creditRemainingMicros", account.creditRemainingMicros},
                      {"lifetimeCostMicros", account.lifetimeCostMicros}}},
                    {"limits", {{"freeCreditMicros", context.store->free_credit_micros()}}}});
             }));

  server.Post(
      "/ai/usage/external",
      guarded([&context](const httplib::Request& req, httplib::Response& res) {
        const Identity identity = context.authenticate(req);
        const nlohmann::json body = parse_object_body(req);
        const std::string provider = required_string(body, "provider");
        if (provider != "openai" && provider != "anthropic" && provider != "gemini" &&
            provider != "openrouter") {
          throw invalid_request("The provider must be openai, anthropic, gemini or openrouter.");
        }
        const std::string model = required_string(body, "model");
        if (model.empty() || model.size() > 200) {
          throw invalid_request("The field model must be 1 to 200 characters.");
        }
        const long long input = count_field(body, "inputTokens");
        const long long output = count_field(body, "outputTokens");
        count_field(body, "latencyMs");
        const std::string outcome = required_string(body, "outcome");
        if (outcome != "succeeded" && outcome != "failed") {
          throw invalid_request("The outcome must be succeeded or failed.");
        }
        optional_string(body, "workspaceId");
        context.consented_account_of(identity);
        // Only counts are kept; an own-key answer costs the free credit nothing.
        context.store->update(identity.subject, identity.email, [&](Account& stored) {
          stored.externalAnswers += 1;
          stored.externalInputTokens += input;
          stored.externalOutputTokens += output;
        });
        res.status = 204;
      }));
}

}  // namespace standin
