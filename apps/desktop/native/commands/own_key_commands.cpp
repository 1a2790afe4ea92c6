// The own-key commands: list, save and remove work on the vault alone; check and complete call
// the person's provider on a worker thread, and never with the vault lock held. No reply or
// error of these commands ever carries a saved key.
#include <algorithm>
#include <cctype>
#include <limits>

#include <fmt/format.h>

#include "app_state.hpp"
#include "base/trim.hpp"
#include "commands/registry.hpp"
#include "own_keys/key_check.hpp"
#include "own_keys/own_key_completion.hpp"
#include "own_keys/own_key_problem.hpp"
#include "own_keys/stored_own_key.hpp"
#include "vault/host_time.hpp"

namespace tessaline {

namespace {

constexpr const char* kBothNeeded = "a key and a model are both needed";
constexpr const char* kNoKeySaved = "there is no key saved for that provider";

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

}  // namespace

void registerOwnKeyCommands(Registry& registry) {
  registry.add("own_key_list", [](AppState& state, const Args&) {
    return state.withVault([](sqlite3* db, const VaultKey& vaultKey) {
      Json list = Json::array();
      // Providers come in the order of kOwnKeyProviders, and one without a saved key is left out,
      // so the list is empty when none is saved.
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
    // Trimmed just as own_key_save does it, so the key that is checked is the key that would be
    // stored.
    const std::string key = base::trimmed(args.text("key"));
    const OwnKeyProvider provider = resolveProvider(providerArg);
    try {
      Json models = Json::array();
      for (const std::string& id : checkOwnKey(state.http120, provider, key)) models.push_back(id);
      return Json{{"models", std::move(models)}};
    } catch (const OwnKeyFailure& failure) {
      // The error is built from the provider and the kind of problem; the key is not handed on to
      // it.
      throw ownKeyError(provider, failure.problem, "");
    }
  });

  registry.add("own_key_save", [](AppState& state, const Args& args) {
    const std::string providerArg = args.text("provider");
    const std::string key = base::trimmed(args.text("key"));
    const std::string model = base::trimmed(args.text("model"));
    const OwnKeyProvider provider = resolveProvider(providerArg);
    // Tested after trimming, so a key or model made of spaces alone is refused too, before the
    // vault is touched.
    if (key.empty() || model.empty()) throw vaultError(kBothNeeded);
    // The time is read once: the record's savedAt and the time given to the write are the same
    // value.
    const StoredOwnKey stored{key, model, nowRfc3339()};
    state.withVault([&](sqlite3* db, const VaultKey& vaultKey) {
      writeOwnKey(db, vaultKey, provider, stored, stored.savedAt);
    });
    return Json(nullptr);
  });

  registry.add("own_key_remove", [](AppState& state, const Args& args) {
    // The provider is resolved before the vault is locked. Whether a key was saved is not looked
    // up here.
    const OwnKeyProvider provider = resolveProvider(args.text("provider"));
    state.withVault([&](sqlite3* db, const VaultKey&) { clearOwnKey(db, provider, nowRfc3339()); });
    return Json(nullptr);
  });

  registry.add("own_key_complete", [](AppState& state, const Args& args) {
    const std::string providerArg = args.text("provider");
    const std::string system = args.text("system");
    // All arguments are read and checked before the vault is opened, so a malformed turn costs
    // neither a vault read nor a call to the provider.
    const std::vector<ConversationTurn> turns = readTurns(args);
    const std::uint64_t maxOutputTokens = readMaxOutputTokens(args);
    const OwnKeyProvider provider = resolveProvider(providerArg);
    // Read the key and release the vault before the provider is called.
    const std::optional<StoredOwnKey> stored = state.withVault(
        [&](sqlite3* db, const VaultKey& vaultKey) { return readOwnKey(db, vaultKey, provider); });
    // `stored` is this call's own copy. If another command replaces or removes the key once the
    // lock is released, this completion still goes on with the key and model read above.
    if (!stored) throw vaultError(kNoKeySaved);
    try {
      return toJson(completeWithOwnKey(state.http120, provider, stored->key, stored->model, system,
                                       turns, maxOutputTokens));
    } catch (const OwnKeyFailure& failure) {
      // Unlike own_key_check, a completion runs against a saved model, so the error is given that
      // model as well.
      throw ownKeyError(provider, failure.problem, stored->model);
    }
  });
}

}  // namespace tessaline
