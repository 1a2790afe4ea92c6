#pragma once
// Forwarding managed answers to an OpenAI-compatible model when one is configured.

#include <string>

#include "answer/answer_model.hpp"

namespace standin {

// Where managed answers are forwarded when a real model is wanted: an OpenAI-compatible
// chat completions endpoint.
struct UpstreamSettings {
  std::string url;  // base URL ("…/v1") or the full "…/chat/completions" address
  std::string key;
  std::string model;
};

// Forwards the sanitised request, with a short brief and the knowledge passages, to the
// upstream endpoint and relays its streamed reply.
class UpstreamAnswerer : public AnswerModel {
 public:
  explicit UpstreamAnswerer(UpstreamSettings settings) : settings_(std::move(settings)) {}

  ModelReply answer(const ModelCall& call,
                    const std::function<void(const std::string&)>& onDelta) override;

  const UpstreamSettings& settings() const { return settings_; }

 private:
  UpstreamSettings settings_;
};

// The chat completions address for a configured upstream URL.
std::string chatCompletionsUrl(const std::string& configured);

// The JSON body sent upstream for a call.
nlohmann::json upstreamBody(const ModelCall& call, const std::string& model);

}  // namespace standin
