// The host against the one table of commands and engine methods it shares with the interface:
// every command registered as the table says, every handler reading exactly the arguments and
// members the table declares, and every record the host writes carrying the table's members.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app_state.hpp"
#include "commands/bridge_contract.hpp"
#include "commands/registry.hpp"
#include "own_keys/own_key_completion.hpp"
#include "own_keys/stored_own_key.hpp"
#include "system/installation_identity.hpp"
#include "vault/documents.hpp"
#include "vault/records.hpp"

namespace tessaline {
namespace {

// The table's file, as the interface's client is generated from it.
Json tableFile() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) +
                   "/packages/contracts/src/bridge/bridge.contract.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// A value of `kind` that the host must accept: records get every member the table lists.
Json sample(const BridgeContract& contract, std::string kind) {
  if (kind.ends_with("?")) kind.pop_back();
  if (kind.ends_with("|null")) kind.resize(kind.size() - 5);
  if (kind.ends_with("[]")) {
    return Json::array({sample(contract, kind.substr(0, kind.size() - 2))});
  }
  if (kind.ends_with("{}")) return Json::object();
  if (kind == "text") return "x";
  if (kind == "flag") return true;
  // As the interface's JSON arrives: a whole number reads as unsigned.
  if (kind == "integer" || kind == "number") return std::uint64_t{1};
  if (kind == "any") return Json::object();
  if (const auto* members = contract.record(kind)) {
    Json out = Json::object();
    for (const ContractField& m : *members) out[m.name] = sample(contract, m.kind);
    return out;
  }
  return "x";  // a choice
}

std::vector<std::string> memberNames(const Json& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.items()) names.push_back(name);
  return names;
}

std::vector<std::string> recordMembers(const BridgeContract& contract, const std::string& name) {
  std::vector<std::string> names;
  for (const ContractField& m : *contract.record(name)) names.push_back(m.name);
  return names;
}

TEST(BridgeContract, TheCompiledInTableIsTheFile) {
  const BridgeContract file = parseBridgeContract(tableFile());
  ASSERT_EQ(file.commands.size(), bridgeContract().commands.size());
  for (std::size_t i = 0; i < file.commands.size(); ++i) {
    EXPECT_EQ(file.commands[i].name, bridgeContract().commands[i].name);
  }
}

TEST(BridgeContract, EveryCommandIsRegisteredAsTheTableSays) {
  const Registry registry = buildRegistry();
  for (const ContractCommand& c : bridgeContract().commands) {
    const Command* command = registry.find(c.name);
    ASSERT_NE(command, nullptr) << c.name;
    EXPECT_EQ(command->runs, c.runs) << c.name;
    // A command still waiting for its handler says so in the table, and nowhere else.
    EXPECT_EQ(registry.handled(c.name), !c.pending) << c.name;
  }
  // Only chat_restore may hand an original value to the interface.
  for (const ContractCommand& c : bridgeContract().commands) {
    EXPECT_EQ(c.original, c.name == "chat_restore") << c.name;
  }
}

TEST(BridgeContract, ARegistrationTheTableDoesNotListFailsTheBuildOfTheRegistry) {
  Json table = tableFile();
  for (Json& c : table["commands"]) {
    if (c["name"] == "workspace_delete") c["name"] = "workspace_remove";
  }
  const BridgeContract drifted = parseBridgeContract(table);
  EXPECT_THROW(buildRegistry(drifted), std::logic_error);
}

// Each handler is called with every argument the table declares, in a state without vault,
// engine, dialogs or sign-in settings, so it fails at its first step after reading them.
TEST(BridgeContract, EveryHandlerReadsTheArgumentsAndMembersTheTableDeclares) {
  const BridgeContract& contract = bridgeContract();
  const Registry registry = buildRegistry();
  AppState state;
  for (const ContractCommand& c : contract.commands) {
    if (c.pending) continue;
    Json args = Json::object();
    for (const ContractField& a : c.args) args[a.name] = sample(contract, a.kind);
    const Command& command = *registry.find(c.name);
    const Args reading(c.name, args, &c);
    try {
      if (command.asyncHandler) {
        command.asyncHandler(state, reading, [](bool, Json) {});
      } else {
        command.handler(state, reading);
      }
    } catch (const ContractViolation& e) {
      ADD_FAILURE() << e.what();
    } catch (const ArgumentError& e) {
      ADD_FAILURE() << "the table's own arguments were refused: " << e.what();
    } catch (const std::exception&) {
      // The first step after the arguments failed, as it should here.
    }
    std::set<std::string> read(reading.readNames().begin(), reading.readNames().end());
    for (const ContractField& a : c.args) {
      if (c.name == "dialog_open" && a.name == "filters") continue;  // read as a raw list
      EXPECT_TRUE(read.contains(a.name)) << c.name << " never reads " << a.name;
    }
  }
}

TEST(BridgeContract, RecordsTheHostWritesCarryTheTablesMembersInOrder) {
  const BridgeContract& contract = bridgeContract();
  EXPECT_EQ(memberNames(toJson(WorkspaceRecord{})), recordMembers(contract, "WorkspaceRecord"));
  EXPECT_EQ(memberNames(toJson(ConversationRecord{})),
            recordMembers(contract, "ConversationRecord"));
  EXPECT_EQ(memberNames(toJson(ConversationTurnRecord{})),
            recordMembers(contract, "ConversationTurnRecord"));
  EXPECT_EQ(memberNames(toJson(DocumentRow{})), recordMembers(contract, "DocumentRecord"));
  EXPECT_EQ(memberNames(toJson(OwnKeyAnswer{})), recordMembers(contract, "OwnKeyAnswer"));
  EXPECT_EQ(
      memberNames(savedOwnKeyJson(OwnKeyProvider::Server,
                                  StoredOwnKey{"sk-123456", "m", "t", "http://127.0.0.1:11434"})),
      recordMembers(contract, "SavedOwnKey"));
  const auto dir = std::filesystem::temp_directory_path() / "tessaline-contract-identity";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(memberNames(installationIdentity(dir)),
            recordMembers(contract, "InstallationIdentity"));
  std::filesystem::remove_all(dir);
}

TEST(BridgeContract, TheEngineMethodsTheInterfaceMaySendCarryNoOriginals) {
  // Maps, restores and filing records hold the originals behind placeholders. A model folder is
  // named to the engine only by the host, which checks the model's files first.
  for (const ContractEngineMethod& m : bridgeContract().engineMethods) {
    const bool carriesOriginals = m.name == "privacy.exportMap" || m.name == "privacy.loadMap" ||
                                  m.name == "privacy.restore" ||
                                  m.name == "privacy.holdKnownValues" ||
                                  m.name.starts_with("document.");
    const bool hostOnly = carriesOriginals || m.name == "recogniser.load";
    EXPECT_EQ(m.callers == "interface", !hostOnly) << m.name;
  }
}

}  // namespace
}  // namespace tessaline
