#include "recogniser/recogniser.hpp"

#include <openssl/sha.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine::recogniser {
namespace {

// Tokens labelled by one window, and the context either side that only informs them. A window
// is at most core + 2 * context + 2 ([CLS], [SEP]) long: 226, well inside the models' 512, where
// attention costs a fifth of what a full window would. Context reads 18% more tokens than the
// text holds; twice as much context (31 a side) found the same names in the labelled texts.
constexpr std::size_t kCoreTokens = 192;
constexpr std::size_t kContextTokens = 16;
// Windows run together through the linear layers: enough to keep BLAS busy, few enough that a
// batch's activations stay near 12 MB and progress and a stop come every second or so.
constexpr std::size_t kBatchWindows = 4;
// Lines whose spans are remembered (by digest, never by their text): a chat's turns and passages
// for a good while; past this the memory starts again.
constexpr std::size_t kCachedLines = 50000;

using nlohmann::json;

json readJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError("The model's configuration (config.json) could not be opened.");
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::exception&) {
    throw LoadError("The model's configuration (config.json) is not readable.");
  }
}

std::size_t sizeOf(const json& config, const char* name) {
  const auto it = config.find(name);
  if (it == config.end() || !it->is_number_unsigned() || it->get<std::size_t>() == 0 ||
      it->get<std::size_t>() > (1u << 20))
    throw LoadError(std::string("The model's configuration lacks a valid \"") + name + "\".");
  return it->get<std::size_t>();
}

EntityKind kindOf(std::string_view type) {
  if (type == "PER" || type == "PERSON") return EntityKind::person;
  if (type == "ORG" || type == "ORGANIZATION" || type == "ORGANISATION")
    return EntityKind::organization;
  if (type == "LOC" || type == "LOCATION" || type == "GPE") return EntityKind::location;
  return EntityKind::other;
}

// A text's lines (between line breaks, empty ones left out), each with its SHA-256.
struct Line {
  std::size_t start, end;
  std::string key;
  bool known = false;
};
std::vector<Line> linesOf(std::string_view text) {
  std::vector<Line> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    if (nl > at) {
      unsigned char digest[SHA256_DIGEST_LENGTH];
      SHA256(reinterpret_cast<const unsigned char*>(text.data() + at), nl - at, digest);
      lines.push_back(
          Line{at, nl, std::string(reinterpret_cast<const char*>(digest), sizeof digest)});
    }
    at = nl + 1;
  }
  return lines;
}

}  // namespace

Recogniser::Recogniser(WordPiece tokeniser, std::unique_ptr<Encoder> encoder,
                       std::vector<std::string> labels, std::size_t fileBytes)
    : tokeniser_(std::move(tokeniser)),
      encoder_(std::move(encoder)),
      labels_(std::move(labels)),
      fileBytes_(fileBytes) {
  for (const auto& label : labels_) {
    const bool tagged = label.size() > 2 && label[1] == '-';
    const char prefix = tagged ? label[0] : 'O';
    kinds_.push_back(tagged ? kindOf(std::string_view(label).substr(2)) : EntityKind::other);
    begins_.push_back(prefix == 'B' || prefix == 'S');
  }
}

std::unique_ptr<Recogniser> Recogniser::load(const std::string& directory) {
  const std::filesystem::path dir(directory);
  const json config = readJson(dir / "config.json");
  if (!config.is_object()) throw LoadError("The model's configuration is not readable.");
  EncoderConfig ec;
  ec.modelType = config.value("model_type", "");
  if (ec.modelType == "bert") {
    ec.hidden = sizeOf(config, "hidden_size");
    ec.layers = sizeOf(config, "num_hidden_layers");
    ec.heads = sizeOf(config, "num_attention_heads");
    ec.intermediate = sizeOf(config, "intermediate_size");
    if (config.value("hidden_act", "gelu") != "gelu" ||
        config.value("position_embedding_type", "absolute") != "absolute")
      throw LoadError("This model's kind of BERT is not one the engine can run.");
    if (config.contains("layer_norm_eps") && config["layer_norm_eps"].is_number())
      ec.layerNormEps = config["layer_norm_eps"].get<float>();
  } else if (ec.modelType == "distilbert") {
    ec.hidden = sizeOf(config, "dim");
    ec.layers = sizeOf(config, "n_layers");
    ec.heads = sizeOf(config, "n_heads");
    ec.intermediate = sizeOf(config, "hidden_dim");
    if (config.value("activation", "gelu") != "gelu" || config.value("sinusoidal_pos_embds", false))
      throw LoadError("This model's kind of DistilBERT is not one the engine can run.");
  } else {
    throw LoadError(
        "The model in this folder is not one the engine can run (it runs BERT and "
        "DistilBERT token classifiers).");
  }
  ec.maxPositions = sizeOf(config, "max_position_embeddings");
  ec.vocab = sizeOf(config, "vocab_size");
  if (ec.hidden % ec.heads != 0 || ec.maxPositions < kCoreTokens + 2 * kContextTokens + 2)
    throw LoadError("The model's configuration is not consistent.");

  std::vector<std::string> labels;
  const auto id2label = config.find("id2label");
  if (id2label == config.end() || !id2label->is_object() || id2label->empty())
    throw LoadError("The model's configuration does not name its labels.");
  labels.resize(id2label->size());
  for (auto it = id2label->begin(); it != id2label->end(); ++it) {
    std::size_t id = labels.size();
    try {
      id = std::stoul(it.key());
    } catch (const std::exception&) {
    }
    if (id >= labels.size() || !it->is_string() || !labels[id].empty())
      throw LoadError("The model's labels are not numbered 0 to n-1.");
    labels[id] = it->get<std::string>();
  }
  ec.labels = labels.size();

  WordPiece tokeniser = [&] {
    try {
      return WordPiece::open((dir / "vocab.txt").string());
    } catch (const TokeniserError& e) {
      throw LoadError(e.what());
    }
  }();
  if (tokeniser.size() > ec.vocab)
    throw LoadError("The model's vocabulary is larger than its configuration says.");
  try {
    TensorFile weights = TensorFile::open((dir / "model.safetensors").string());
    const std::size_t bytes = weights.fileBytes();
    auto encoder = std::make_unique<Encoder>(ec, std::move(weights));
    setComputeThreads(computeThreadsAvailable());
    return std::unique_ptr<Recogniser>(
        new Recogniser(std::move(tokeniser), std::move(encoder), std::move(labels), bytes));
  } catch (const TensorFileError& e) {
    throw LoadError(e.what());
  } catch (const std::bad_alloc&) {
    throw LoadError("There is not enough memory to load the name recogniser.");
  }
}

void Recogniser::remember(std::string_view text) const {
  const std::vector<Line> lines = linesOf(text);
  std::lock_guard lock(cacheMutex_);
  if (cache_.size() + lines.size() > kCachedLines) cache_.clear();
  for (const Line& line : lines) cache_.try_emplace(line.key);
}

std::vector<float> Recogniser::logits(const std::vector<std::int32_t>& ids) const {
  return encoder_->classify({ids}).front();
}

std::vector<EntitySpan> Recogniser::find(std::string_view text, const WindowProgress& progress,
                                         bool* stopped) const {
  if (stopped != nullptr) *stopped = false;
  // Lines, each known by its digest: a line read before (a recent turn, a passage sent with an
  // earlier question) takes its spans from the cache; the others are read together.
  std::vector<Line> lines = linesOf(text);
  std::vector<EntitySpan> spans;
  {
    std::lock_guard lock(cacheMutex_);
    for (Line& line : lines) {
      const auto it = cache_.find(line.key);
      if (it == cache_.end()) continue;
      line.known = true;
      for (EntitySpan s : it->second) {
        s.start += line.start;
        s.end += line.start;
        spans.push_back(s);
      }
    }
  }
  // The unknown lines joined by line breaks, and where each begins in `text` and in the join.
  std::string joined;
  std::vector<std::pair<std::size_t, const Line*>> starts;  // offset in the join, line
  for (const Line& line : lines) {
    if (line.known) continue;
    if (!joined.empty()) joined += '\n';
    starts.emplace_back(joined.size(), &line);
    joined.append(text.substr(line.start, line.end - line.start));
  }
  if (!joined.empty()) {
    bool cut = false;
    const std::vector<EntitySpan> found = read(joined, progress, &cut);
    if (stopped != nullptr) *stopped = cut;
    std::map<const Line*, std::vector<EntitySpan>> byLine;
    for (const auto& entry : starts) byLine[entry.second];  // a line without names is known too
    for (const EntitySpan& f : found) {
      // The line holding the span's start; a span that runs past its line's end is cut there.
      auto it = std::upper_bound(starts.begin(), starts.end(), f.start,
                                 [](std::size_t v, const auto& e) { return v < e.first; });
      --it;
      const Line& line = *it->second;
      const std::size_t lineEnd = it->first + (line.end - line.start);
      EntitySpan local = f;
      local.start -= it->first;
      local.end = std::min(f.end, lineEnd) - it->first;
      byLine[&line].push_back(local);
      EntitySpan placed = local;
      placed.start += line.start;
      placed.end += line.start;
      spans.push_back(placed);
    }
    if (!cut) {
      std::lock_guard lock(cacheMutex_);
      if (cache_.size() + byLine.size() > kCachedLines) cache_.clear();
      for (auto& [line, local] : byLine) cache_[line->key] = std::move(local);
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const EntitySpan& a, const EntitySpan& b) { return a.start < b.start; });
  return spans;
}

std::vector<EntitySpan> Recogniser::read(std::string_view text, const WindowProgress& progress,
                                         bool* stopped) const {
  if (stopped != nullptr) *stopped = false;
  const std::vector<Token> tokens = tokeniser_.tokenise(text);
  const std::size_t n = tokens.size();
  if (n == 0) return {};

  // Cores cover the tokens once, each ending before a word's first piece so a word is labelled
  // by one window.
  struct Window {
    std::size_t core = 0, coreEnd = 0, from = 0, to = 0;
  };
  std::vector<Window> windows;
  for (std::size_t s = 0; s < n;) {
    std::size_t e = std::min(n, s + kCoreTokens);
    if (e < n) {
      std::size_t cut = e;
      while (cut > s + 1 && !tokens[cut].firstOfWord) --cut;
      if (cut > s + 1) e = cut;
    }
    windows.push_back(Window{s, e, s >= kContextTokens ? s - kContextTokens : 0,
                             std::min(n, e + kContextTokens)});
    s = e;
  }

  // The label and its probability for each token that begins a word.
  std::vector<std::uint16_t> label(n, 0);
  std::vector<float> prob(n, 0.0f);
  const std::size_t labelCount = labels_.size();
  for (std::size_t b = 0; b < windows.size(); b += kBatchWindows) {
    const std::size_t bEnd = std::min(windows.size(), b + kBatchWindows);
    std::vector<std::vector<std::int32_t>> batch;
    for (std::size_t w = b; w < bEnd; ++w) {
      std::vector<std::int32_t> ids{tokeniser_.classId()};
      for (std::size_t t = windows[w].from; t < windows[w].to; ++t) ids.push_back(tokens[t].id);
      ids.push_back(tokeniser_.separatorId());
      batch.push_back(std::move(ids));
    }
    const auto scores = encoder_->classify(batch);
    for (std::size_t w = b; w < bEnd; ++w) {
      const Window& win = windows[w];
      const std::vector<float>& rows = scores[w - b];
      for (std::size_t t = win.core; t < win.coreEnd; ++t) {
        if (!tokens[t].firstOfWord) continue;
        const float* row = rows.data() + (t - win.from + 1) * labelCount;
        const std::size_t best =
            static_cast<std::size_t>(std::max_element(row, row + labelCount) - row);
        double sum = 0;
        for (std::size_t c = 0; c < labelCount; ++c) sum += std::exp(row[c] - row[best]);
        label[t] = static_cast<std::uint16_t>(best);
        prob[t] = static_cast<float>(1.0 / sum);
      }
    }
    if (progress && !progress(bEnd, windows.size())) {
      if (stopped != nullptr) *stopped = true;
      break;
    }
  }

  // Words in order, with their label; runs of one kind become spans.
  std::vector<EntitySpan> spans;
  double scoreSum = 0;
  std::size_t words = 0;
  bool open = false;
  const auto close = [&] {
    if (!open) return;
    spans.back().score = scoreSum / static_cast<double>(words);
    open = false;
  };
  for (std::size_t t = 0; t < n; ++t) {
    if (!tokens[t].firstOfWord) continue;
    std::size_t wordEnd = tokens[t].end;
    for (std::size_t u = t + 1; u < n && !tokens[u].firstOfWord; ++u) wordEnd = tokens[u].end;
    const EntityKind kind = kinds_[label[t]];
    if (kind == EntityKind::other) {
      close();
      continue;
    }
    if (!open || begins_[label[t]] || spans.back().kind != kind) {
      close();
      spans.push_back(EntitySpan{tokens[t].start, wordEnd, kind, 0});
      scoreSum = 0;
      words = 0;
      open = true;
    }
    spans.back().end = wordEnd;
    scoreSum += prob[t];
    ++words;
  }
  close();
  return spans;
}

}  // namespace engine::recogniser
