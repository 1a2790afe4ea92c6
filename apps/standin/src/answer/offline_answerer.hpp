#pragma once
// The offline answerer: an answer made without a model, from the request itself.

#include <chrono>
#include <string>
#include <vector>

#include "answer/answer_model.hpp"

namespace standin {

// Answers without a language model, from the request itself: it quotes the sentences of the
// documents sent with the question that share the most key words with it, then the knowledge
// passages it was given, cited by label. Placeholders pass through exactly as sent, so the
// desktop's restore can be seen working, and no original value is ever needed.
class OfflineAnswerer : public AnswerModel {
 public:
  // `pace` is the pause between written pieces, so that the stream can be watched.
  explicit OfflineAnswerer(std::chrono::milliseconds pace = std::chrono::milliseconds(0))
      : pace_(pace) {}

  ModelReply answer(const ModelCall& call,
                    const std::function<void(const std::string&)>& onDelta) override;

  static constexpr const char* kModelId = "tessaline-offline";
  static constexpr const char* kModelLabel = "Tessaline offline answerer";

 private:
  std::chrono::milliseconds pace_;
};

// The sentences of the material before the question that best match its key words, at most
// `limit`, in the order they appear.
std::vector<std::string> relevantSentences(const std::string& payload, const std::string& question,
                                           std::size_t limit);

// The Markdown answer the offline answerer writes.
std::string offlineAnswerText(const ModelCall& call);

}  // namespace standin
