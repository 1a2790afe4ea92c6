/*
 * Runs a transformer encoder forward pass over BLAS, from token ids to one row of label scores per
 * token. The constructor binds raw pointers to the tensors in the file it keeps, choosing tensor
 * names by model type. `classify` lays all sequences end to end in one matrix, adds the
 * embeddings, then takes that matrix through each layer's attention and feed-forward steps before
 * the classifier. `linear` and `norm` do the shared arithmetic, and all working buffers are local
 * to the call, so the encoder itself is not changed.
 */
#include "recogniser/encoder.hpp"

#include <cblas.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::recogniser {

std::size_t computeThreadsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Stays 1 when the affinity call fails, which then gives one thread.
  std::size_t cpus = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<std::size_t>(CPU_COUNT(&set));
  std::size_t threads = cpus > 1 ? cpus - 1 : 1;
  // BLAS's own setting caps it: on a shared machine, threads that wait for cores cost more than
  // they bring.
  if (const char* cap = std::getenv("OPENBLAS_NUM_THREADS")) {
    // Text that is not a number parses as 0 and is ignored, as is a negative value. With 8
    // processors the count starts at 7: a cap of 4 gives 4, a cap of 16 leaves 7.
    const long n = std::strtol(cap, nullptr, 10);
    if (n > 0) threads = std::min(threads, static_cast<std::size_t>(n));
  }
  return threads;
}

void setComputeThreads(std::size_t threads) {
  openblas_set_num_threads(static_cast<int>(std::max<std::size_t>(1, threads)));
}

// `file_` must be in place before any tensor is looked up, because the pointers bound below are
// read for as long as the encoder lives. From here on sizes come from `config_`, since the
// parameter has been moved from.
Encoder::Encoder(EncoderConfig config, TensorFile file)
    : config_(std::move(config)), file_(std::move(file)) {
  const std::size_t h = config_.hidden;
  const bool bert = config_.modelType == "bert";
  const std::string root = bert ? "bert." : "distilbert.";
  const auto vec = [&](const std::string& name, std::size_t n) { return file_.floats(name, {n}); };
  const auto lin = [&](const std::string& name, std::size_t out, std::size_t in) {
    return Linear{file_.floats(name + ".weight", {out, in}), vec(name + ".bias", out), out, in};
  };
  const auto nrm = [&](const std::string& name) {
    return Norm{vec(name + ".weight", h), vec(name + ".bias", h)};
  };
  wordEmbeddings_ = file_.floats(root + "embeddings.word_embeddings.weight", {config_.vocab, h});
  positionEmbeddings_ =
      file_.floats(root + "embeddings.position_embeddings.weight", {config_.maxPositions, h});
  // The number of token types is not in the configuration, so it is taken from the tensor's own
  // shape; only the width is checked against `h`. For DistilBERT the pointer stays null, which
  // `classify` tests.
  if (bert)
    typeEmbeddings_ =
        file_.floats("bert.embeddings.token_type_embeddings.weight",
                     {file_.shape("bert.embeddings.token_type_embeddings.weight").at(0), h});
  embeddingNorm_ = nrm(root + "embeddings.LayerNorm");
  for (std::size_t i = 0; i < config_.layers; ++i) {
    Layer l;
    if (bert) {
      const std::string p = "bert.encoder.layer." + std::to_string(i) + ".";
      l.query = lin(p + "attention.self.query", h, h);
      l.key = lin(p + "attention.self.key", h, h);
      l.value = lin(p + "attention.self.value", h, h);
      l.attentionOut = lin(p + "attention.output.dense", h, h);
      l.attentionNorm = nrm(p + "attention.output.LayerNorm");
      l.up = lin(p + "intermediate.dense", config_.intermediate, h);
      l.down = lin(p + "output.dense", h, config_.intermediate);
      l.outputNorm = nrm(p + "output.LayerNorm");
    } else {
      const std::string p = "distilbert.transformer.layer." + std::to_string(i) + ".";
      l.query = lin(p + "attention.q_lin", h, h);
      l.key = lin(p + "attention.k_lin", h, h);
      l.value = lin(p + "attention.v_lin", h, h);
      l.attentionOut = lin(p + "attention.out_lin", h, h);
      l.attentionNorm = nrm(p + "sa_layer_norm");
      l.up = lin(p + "ffn.lin1", config_.intermediate, h);
      l.down = lin(p + "ffn.lin2", h, config_.intermediate);
      l.outputNorm = nrm(p + "output_layer_norm");
    }
    layers_.push_back(l);
  }
  classifier_ = lin("classifier", config_.labels, h);
}

// Computes y = x * transpose(weight) + bias for `rows` rows. The weight is stored [out x in],
// hence the transpose. `y` needs room for rows * out floats and must not overlap `x`.
void Encoder::linear(const Linear& l, const float* x, std::size_t rows, float* y) const {
  // The bias goes into every output row first; the product is then added to it because beta is 1.
  // With beta 0 the bias would be lost.
  for (std::size_t r = 0; r < rows; ++r) std::memcpy(y + r * l.out, l.bias, l.out * sizeof(float));
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(rows),
              static_cast<int>(l.out), static_cast<int>(l.in), 1.0f, x, static_cast<int>(l.in),
              l.weight, static_cast<int>(l.in), 1.0f, y, static_cast<int>(l.out));
}

// Normalises each row in place over its own `h` values, then scales by gamma and shifts by beta. A
// row {1, 3} has mean 2 and variance 1, so it becomes about {-1, 1} before gamma and beta. Sums
// are kept in double to limit rounding error.
void Encoder::norm(const Norm& n, float* x, std::size_t rows) const {
  const std::size_t h = config_.hidden;
  for (std::size_t r = 0; r < rows; ++r) {
    float* row = x + r * h;
    double mean = 0;
    for (std::size_t i = 0; i < h; ++i) mean += row[i];
    mean /= static_cast<double>(h);
    double var = 0;
    for (std::size_t i = 0; i < h; ++i) var += (row[i] - mean) * (row[i] - mean);
    var /= static_cast<double>(h);
    // The epsilon sits inside the root so that a row of equal values, with variance 0, does not
    // divide by zero.
    const auto inv = static_cast<float>(1.0 / std::sqrt(var + config_.layerNormEps));
    const auto m = static_cast<float>(mean);
    for (std::size_t i = 0; i < h; ++i) row[i] = (row[i] - m) * inv * n.gamma[i] + n.beta[i];
  }
}

std::vector<std::vector<float>> Encoder::classify(
    const std::vector<std::vector<std::int32_t>>& batch) const {
  const std::size_t h = config_.hidden;
  const std::size_t heads = config_.heads;
  // Width of one head's slice of a row: 768 hidden values and 12 heads give 64. The heads cover
  // the whole row only if `heads` divides `hidden`, which `Recogniser::load` checks.
  const std::size_t dk = h / heads;
  std::size_t rows = 0;
  std::size_t longest = 0;
  for (const auto& seq : batch) {
    // These checks come before any work because positions and ids are used below as direct offsets
    // into the embedding tables.
    if (seq.size() > config_.maxPositions)
      throw std::invalid_argument("sequence longer than the model's positions");
    for (const auto id : seq)
      if (id < 0 || static_cast<std::size_t>(id) >= config_.vocab)
        throw std::invalid_argument("token id outside the vocabulary");
    rows += seq.size();
    longest = std::max(longest, seq.size());
  }
  // Sequences follow one another without padding, so the linear layers need no mask. `scores` is
  // sized for the longest sequence and reused by each head, which fills only the first n * n
  // entries.
  std::vector<float> x(rows * h), q(rows * h), k(rows * h), v(rows * h), ctx(rows * h),
      tmp(rows * h), up(rows * config_.intermediate), scores(longest * longest);

  // Embeddings: word + position (+ token type 0), then layer norm.
  {
    std::size_t r = 0;
    for (const auto& seq : batch)
      for (std::size_t p = 0; p < seq.size(); ++p, ++r) {
        float* row = x.data() + r * h;
        const float* w = wordEmbeddings_ + static_cast<std::size_t>(seq[p]) * h;
        // `p` restarts at 0 for each sequence while `r` runs on through the batch.
        const float* pos = positionEmbeddings_ + p * h;
        for (std::size_t i = 0; i < h; ++i) row[i] = w[i] + pos[i];
        if (typeEmbeddings_ != nullptr)
          for (std::size_t i = 0; i < h; ++i) row[i] += typeEmbeddings_[i];
      }
    norm(embeddingNorm_, x.data(), rows);
  }

  // Dot products grow with the head's width, and this keeps them in a range where softmax is not
  // too sharp; for a width of 64 it is 0.125.
  const float scale = 1.0f / std::sqrt(static_cast<float>(dk));
  for (const Layer& l : layers_) {
    linear(l.query, x.data(), rows, q.data());
    linear(l.key, x.data(), rows, k.data());
    linear(l.value, x.data(), rows, v.data());
    std::size_t offset = 0;
    for (const auto& seq : batch) {
      const std::size_t n = seq.size();
      for (std::size_t head = 0; head < heads; ++head) {
        // A head is a block of `dk` columns inside the full rows. Passing `h` as the leading
        // dimension steps over the other heads' columns, so nothing has to be copied out. `offset`
        // confines attention to this sequence's rows.
        const float* qh = q.data() + offset * h + head * dk;
        const float* kh = k.data() + offset * h + head * dk;
        const float* vh = v.data() + offset * h + head * dk;
        float* ch = ctx.data() + offset * h + head * dk;
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(n),
                    static_cast<int>(n), static_cast<int>(dk), scale, qh, static_cast<int>(h), kh,
                    static_cast<int>(h), 0.0f, scores.data(), static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) {
          float* row = scores.data() + i * n;
          // Subtracting the largest score leaves the softmax unchanged but makes the top exponent
          // 0, so `exp` cannot overflow and the sum is at least 1.
          const float top = *std::max_element(row, row + n);
          float sum = 0;
          for (std::size_t j = 0; j < n; ++j) {
            row[j] = std::exp(row[j] - top);
            sum += row[j];
          }
          const float inv = 1.0f / sum;
          for (std::size_t j = 0; j < n; ++j) row[j] *= inv;
        }
        // Each token's output is the average of the value rows weighted by its softmax row. Beta 0
        // overwrites what the previous layer left in `ctx`.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(n),
                    static_cast<int>(dk), static_cast<int>(n), 1.0f, scores.data(),
                    static_cast<int>(n), vh, static_cast<int>(h), 0.0f, ch, static_cast<int>(h));
      }
      offset += n;
    }
    // The result goes to `tmp` because `x` still holds the layer's input, which is added back
    // before normalising.
    linear(l.attentionOut, ctx.data(), rows, tmp.data());
    for (std::size_t i = 0; i < rows * h; ++i) x[i] += tmp[i];
    norm(l.attentionNorm, x.data(), rows);
    linear(l.up, x.data(), rows, up.data());
    // GELU in its exact form, with the constant 1/sqrt(2): 0 stays 0 and 1 becomes about 0.841.
    for (float& a : up) a = 0.5f * a * (1.0f + std::erf(a * 0.70710678118654752f));
    linear(l.down, up.data(), rows, tmp.data());
    for (std::size_t i = 0; i < rows * h; ++i) x[i] += tmp[i];
    norm(l.outputNorm, x.data(), rows);
  }

  std::vector<std::vector<float>> out;
  out.reserve(batch.size());
  std::vector<float> logits(rows * config_.labels);
  linear(classifier_, x.data(), rows, logits.data());
  std::size_t r = 0;
  for (const auto& seq : batch) {
    // Cuts the shared matrix back into sequences in batch order. With 9 labels, sequences of 3 and
    // 5 tokens take floats 0 to 26 and 27 to 71.
    out.emplace_back(
        logits.begin() + static_cast<std::ptrdiff_t>(r * config_.labels),
        logits.begin() + static_cast<std::ptrdiff_t>((r + seq.size()) * config_.labels));
    r += seq.size();
  }
  return out;
}

}  // namespace engine::recogniser
