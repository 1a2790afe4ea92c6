#pragma once
// A BERT-family encoder with a token-classification head, run on the CPU over BLAS: BERT
// ("bert", with token-type embeddings) and DistilBERT ("distilbert"), both with learned
// positions, post-layer-norm blocks and GELU. Weights come from a safetensors file (F32, or
// F16/BF16 widened on load) and are checked against the configuration's sizes.
//
// `classify` takes a batch of token-id sequences (each already framed by [CLS] ... [SEP]) and
// returns, per sequence, one row of label scores (logits) per token. The linear layers of the
// whole batch run as one matrix product; attention runs per sequence. An encoder is immutable:
// `classify` may be called from any thread, and uses `threads` BLAS threads.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "recogniser/safetensors.hpp"

namespace engine::recogniser {

struct EncoderConfig {
  std::string modelType;  // "bert" or "distilbert"
  std::size_t hidden = 0;
  std::size_t layers = 0;
  std::size_t heads = 0;
  std::size_t intermediate = 0;
  std::size_t maxPositions = 0;
  std::size_t vocab = 0;
  std::size_t labels = 0;
  float layerNormEps = 1e-12f;
};

class Encoder {
 public:
  // Binds the weights of `file` (kept alive by the encoder). Throws TensorFileError naming a
  // missing or misshapen tensor.
  Encoder(EncoderConfig config, TensorFile file);

  const EncoderConfig& config() const { return config_; }

  // Logits per token, row-major [tokens x labels], one vector per input sequence. Every id must
  // be below the vocabulary size and each sequence no longer than maxPositions (checked).
  std::vector<std::vector<float>> classify(
      const std::vector<std::vector<std::int32_t>>& batch) const;

 private:
  struct Linear {
    const float* weight = nullptr;  // [out x in], as stored
    const float* bias = nullptr;
    std::size_t out = 0;
    std::size_t in = 0;
  };
  struct Norm {
    const float* gamma = nullptr;
    const float* beta = nullptr;
  };
  struct Layer {
    Linear query, key, value, attentionOut, up, down;
    Norm attentionNorm, outputNorm;
  };

  void linear(const Linear& l, const float* x, std::size_t rows, float* y) const;
  void norm(const Norm& n, float* x, std::size_t rows) const;

  EncoderConfig config_;
  TensorFile file_;
  const float* wordEmbeddings_ = nullptr;
  const float* positionEmbeddings_ = nullptr;
  const float* typeEmbeddings_ = nullptr;  // BERT only
  Norm embeddingNorm_;
  std::vector<Layer> layers_;
  Linear classifier_;
};

// The number of BLAS threads the encoder uses: all but one of the processors this process may
// run on, at least one, and no more than OPENBLAS_NUM_THREADS when that is set. Set once when a
// model is loaded.
void setComputeThreads(std::size_t threads);
std::size_t computeThreadsAvailable();

}  // namespace engine::recogniser
