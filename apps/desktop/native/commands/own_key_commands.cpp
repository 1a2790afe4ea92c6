// The own-key commands: list, save and remove work on the vault alone; check and complete call
// the person's provider on a worker thread, and never with the vault lock held. No reply or
// error of these commands ever carries a saved key, nor a server's address beyond its name.
// An answer from the person's own server streams: its pieces reach the page as
// "own_key.piece" events under the page's `requestId`, and `own_key_stop` ends it.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

#include <fmt/format.h>

#include "app_state.hpp"
#include "base/trim.hpp"
#include "commands/registry.hpp"
#include "own_keys/key_check.hpp"
#include "own_keys/model_server_address.hpp"
#include "own_keys/own_key_completion.hpp"
#include "own_keys/own_key_problem.hpp"
#include "own_keys/stored_own_key.hpp"
#include "vault/host_time.hpp"

namespace tessaline {

namespace {

constexpr const char* kBothNeeded = "a key and a model are both needed";
constexpr const char* kModelNeeded = "a model is needed";
constexpr const char* kNoKeySaved = "there is no key saved for that provider";
constexpr const char* kClearOnlyHere =
    "questions can go without placeholders only to a server on this computer";
constexpr const char* kPieceEvent = "own_key.piece";

// The page's answers from its own server that are still being written, by request id, each
// with the flag that stops it.
class RunningAnswers {
 public:
  // A stop that came before its answer began (the page may stop at once) is kept for it.
  std::shared_ptr<std::atomic<bool>> begin(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto& flag = running_[id];
    if (!flag) flag = std::make_shared<std::atomic<bool>>(false);
    return flag;
  }
  void end(const std::string& id, const std::shared_ptr<std::atomic<bool>>& flag) {
    std::lock_guard lock(mutex_);
    auto it = running_.find(id);
    if (it != running_.end() && it->second == flag) running_.erase(it);
  }
  // Whether an answer was running under that id; it is stopped either way.
  bool stop(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto& flag = running_[id];
    const bool running = flag != nullptr;
    if (!flag) flag = std::make_shared<std::atomic<bool>>(false);
    flag->store(true);
    return running;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> running_;
};

RunningAnswers& runningAnswers() {
  static RunningAnswers answers;
  return answers;
}

// The server address of a command's `address` argument, checked; refusals are "vault_error".
ModelServerAddress serverAddress(const std::optional<std::string>& text) {
  auto address = readModelServerAddress(text.value_or(""));
  if (auto* refusal = std::get_if<std::string>(&address)) throw vaultError(*refusal);
  return std::get<ModelServerAddress>(std::move(address));
}

ProviderTarget targetOf(const ModelServerAddress& address) {
  return ProviderTarget{address.base, address.pinned};
}

// Builds the error and leaves the throw to the caller. For `turns` in own_key_complete the text
// reads "invalid args `turns` for command `own_key_complete`: " and then the reason.
ArgumentError invalidArgument(const Args& args, std::string_view name, std::string_view reason) {
  return ArgumentError(
      fmt::format("invalid args `{}` for command `{}`: {}", name, args.command(), reason));
}

// `turns`: a list of {role, content} records.
std::vector<ConversationTurn> readTurns(const Args& args) {
  const Json& value = args.any("turns");
  // An empty array passes and gives no turns; anything but an array is refused with the type that
  // was found.
  if (!value.is_array())
    throw invalidArgument(args, "turns", Args::typeReason(value, "a sequence"));
  std::vector<ConversationTurn> turns;
  for (const Json& item : value) {
    if (!item.is_object()) throw invalidArgument(args, "turns", Args::typeReason(item, "a map"));
    // A FieldError speaks of one member only. It is caught here and thrown again as an argument
    // error, so the page also learns the command and the argument, as with the other refusals of
    // `turns`.
    try {
      RecordReader reader(item);
      turns.push_back({reader.text("role"), reader.text("content")});
    } catch (const FieldError& e) {
      throw invalidArgument(args, "turns", e.what());
    }
  }
  return turns;
}

// `maxOutputTokens`: an unsigned integer (a larger one than any limit is simply bounded later).
std::uint64_t readMaxOutputTokens(const Args& args) {
  const Json& value = args.any("maxOutputTokens");
  // The JSON reader marks a parsed non-negative integer as unsigned, so 4096 returns here. -1 is
  // an integer but not unsigned and gets the message below with its value; 1.5 or "10" falls
  // through to the type error at the end. The order matters, since is_number_integer is true for
  // unsigned values too.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    throw invalidArgument(
        args, "maxOutputTokens",
        fmt::format("invalid value: integer `{}`, expected an unsigned integer", value.dump()));
  }
  throw invalidArgument(args, "maxOutputTokens", Args::typeReason(value, "an unsigned integer"));
}

// The text with its placeholders turned back into the values, by the same restore an answer
// gets (the chat_restore command's own handler), for a question the person chose to send to
// their server on this computer without placeholders.
struct ClearText {
  Handler restore;
  const ContractCommand* contract = nullptr;
  std::optional<std::string> scanId;
  std::optional<std::string> conversationId;

  std::string operator()(AppState& state, const std::string& text) const {
    Json request{{"text", text}};
    if (scanId) request["scanId"] = *scanId;
    if (conversationId) request["conversationId"] = *conversationId;
    const Json restored =
        restore(state, Args("chat_restore", Json{{"request", request}}, contract));
    if (!restored.is_object() || !restored.contains("text") || !restored["text"].is_string())
      throw vaultError("the engine returned a malformed restore");
    return restored["text"].get<std::string>();
  }
};

// An answer from the person's own server, streamed to the page as it is written. The saved
// address is checked again now: a name that no longer resolves to this computer is not used
// over http, and a question goes without placeholders only when the person chose that for
// this server and it is on this computer at this moment, whatever the page asked.
Json answerFromServer(AppState& state, const std::string& id, const StoredOwnKey& stored,
                      std::string system, std::vector<ConversationTurn> turns,
                      std::uint64_t maxOutputTokens, const std::optional<ClearText>& clear) {
  auto address = readModelServerAddress(stored.address);
  if (std::holds_alternative<std::string>(address)) {
    throw ownKeyError(OwnKeyProvider::Server, {OwnKeyProblemKind::Unreachable, ""}, stored.model);
  }
  const ProviderTarget target = targetOf(std::get<ModelServerAddress>(address));
  const bool inClear =
      clear && stored.sendInClear && isOnThisComputer(std::get<ModelServerAddress>(address));
  if (inClear) {
    system = (*clear)(state, system);
    for (ConversationTurn& turn : turns) turn.content = (*clear)(state, turn.content);
  }
  std::shared_ptr<std::atomic<bool>> stop =
      id.empty() ? std::make_shared<std::atomic<bool>>(false) : runningAnswers().begin(id);
  ServerAnswerHooks hooks;
  hooks.stopped = [stop] { return stop->load(); };
  if (!id.empty()) {
    hooks.onPiece = [&state, id](const std::string& piece) {
      state.events.emit(kPieceEvent, Json{{"requestId", id}, {"text", piece}});
    };
  }
  try {
    OwnKeyAnswer answer = completeWithServer(state.http120, target, stored.key, stored.model,
                                             system, turns, maxOutputTokens, hooks);
    answer.sentInClear = inClear;
    if (!id.empty()) runningAnswers().end(id, stop);
    return toJson(answer);
  } catch (const OwnKeyFailure& failure) {
    if (!id.empty()) runningAnswers().end(id, stop);
    throw ownKeyError(OwnKeyProvider::Server, failure.problem, stored.model);
  } catch (const ServerAnswerStopped&) {
    if (!id.empty()) runningAnswers().end(id, stop);
    throw base::CodedError(kOwnKeyFailed, "the answer was stopped");
  }
}

}  // namespace

void registerOwnKeyCommands(Registry& registry) {
  registry.add("own_key_list", [](AppState& state, const Args&) {
    return state.withVault([](sqlite3* db, const VaultKey& vaultKey) {
      Json list = Json::array();
      for (OwnKeyProvider provider : kOwnKeyProviders) {
        if (auto stored = readOwnKey(db, vaultKey, provider)) {
          list.push_back(savedOwnKeyJson(provider, *stored));
        }
      }
      return list;
    });
  });

  registry.add("own_key_check", [](AppState& state, const Args& args) {
    const std::string providerArg = args.text("provider");
    const std::string key = base::trimmed(args.text("key"));
    const std::optional<std::string> addressArg = args.optText("address");
    const OwnKeyProvider provider = resolveProvider(providerArg);
    try {
      Json models = Json::array();
      const std::vector<std::string> ids =
          provider == OwnKeyProvider::Server
              ? checkModelServer(state.http120, targetOf(serverAddress(addressArg)), key)
              : checkOwnKey(state.http120, provider, key);
      for (const std::string& id : ids) models.push_back(id);
      return Json{{"models", std::move(models)}};
    } catch (const OwnKeyFailure& failure) {
      throw ownKeyError(provider, failure.problem, "");
    }
  });

  registry.add("own_key_save", [](AppState& state, const Args& args) {
    const std::string providerArg = args.text("provider");
    const std::string key = base::trimmed(args.text("key"));
    const std::string model = base::trimmed(args.text("model"));
    const std::optional<std::string> addressArg = args.optText("address");
    const bool sendInClear = args.optFlag("sendInClear").value_or(false);
    const OwnKeyProvider provider = resolveProvider(providerArg);
    StoredOwnKey stored{key, model, nowRfc3339()};
    if (provider == OwnKeyProvider::Server) {
      if (model.empty()) throw vaultError(kModelNeeded);
      const ModelServerAddress address = serverAddress(addressArg);
      // Whatever the page asks, placeholders stay for a server that is not on this computer.
      if (sendInClear && !isOnThisComputer(address)) throw vaultError(kClearOnlyHere);
      stored.address = address.base;
      stored.sendInClear = sendInClear;
    } else if (key.empty() || model.empty()) {
      throw vaultError(kBothNeeded);
    }
    state.withVault([&](sqlite3* db, const VaultKey& vaultKey) {
      writeOwnKey(db, vaultKey, provider, stored, stored.savedAt);
    });
    return Json(nullptr);
  });

  registry.add("own_key_remove", [](AppState& state, const Args& args) {
    const OwnKeyProvider provider = resolveProvider(args.text("provider"));
    state.withVault([&](sqlite3* db, const VaultKey&) { clearOwnKey(db, provider, nowRfc3339()); });
    return Json(nullptr);
  });

  registry.add("own_key_stop", [](AppState&, const Args& args) {
    return Json(runningAnswers().stop(args.text("requestId")));
  });

  // Registered after the chat commands, so the restore is there to be lent.
  const Command* chatRestore = registry.find("chat_restore");
  const Handler restore = chatRestore != nullptr ? chatRestore->handler : Handler();
  const ContractCommand* restoreContract = chatRestore != nullptr ? chatRestore->contract : nullptr;

  registry.add("own_key_complete", [restore, restoreContract](AppState& state, const Args& args) {
    const std::string providerArg = args.text("provider");
    const std::string system = args.text("system");
    const std::vector<ConversationTurn> turns = readTurns(args);
    const std::uint64_t maxOutputTokens = readMaxOutputTokens(args);
    const std::optional<std::string> requestId = args.optText("requestId");
    const std::optional<std::string> scanId = args.optText("scanId");
    const std::optional<std::string> conversationId = args.optText("conversationId");
    const OwnKeyProvider provider = resolveProvider(providerArg);
    // Read the key and release the vault before the provider is called.
    const std::optional<StoredOwnKey> stored = state.withVault(
        [&](sqlite3* db, const VaultKey& vaultKey) { return readOwnKey(db, vaultKey, provider); });
    if (!stored) throw vaultError(kNoKeySaved);
    if (provider == OwnKeyProvider::Server) {
      std::optional<ClearText> clear;
      if ((scanId || conversationId) && restore) {
        clear = ClearText{restore, restoreContract, scanId, conversationId};
      }
      return answerFromServer(state, requestId.value_or(""), *stored, system, turns,
                              maxOutputTokens, clear);
    }
    try {
      return toJson(completeWithOwnKey(state.http120, provider, stored->key, stored->model, system,
                                       turns, maxOutputTokens));
    } catch (const OwnKeyFailure& failure) {
      throw ownKeyError(provider, failure.problem, stored->model);
    }
  });
}

}  // namespace tessaline
