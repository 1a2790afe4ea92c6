#pragma once
// The one table of every host command and engine method, compiled in from
// packages/contracts/src/bridge/bridge.contract.json: the interface's typed client is generated
// from the same file, so the registry, the argument reads and the host-only engine methods all
// follow it. Read-only after the first call; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.hpp"

namespace tessaline {

enum class Runs { Sync, Task };

// An argument or record member: its name and its kind as the table writes it ("text",
// "text?", "WorkspaceRecord", "OwnKeyTurn[]"…).
struct ContractField {
  std::string name;
  std::string kind;
  // Left out or null is allowed ("?" or "|null").
  bool optional() const;
};

struct ContractCommand {
  std::string name;
  Runs runs = Runs::Sync;
  std::vector<ContractField> args;
  std::string result;
  bool original = false;  // the result may carry an original value behind a placeholder
  bool pending = false;   // in the table, but no handler yet
  const ContractField* arg(std::string_view name) const;
};

struct ContractEngineMethod {
  std::string name;
  std::string callers;  // "interface", "host" or "none"
  std::vector<ContractField> params;
  std::string result;
};

struct BridgeContract {
  std::vector<ContractCommand> commands;
  std::vector<ContractEngineMethod> engineMethods;
  std::vector<std::pair<std::string, std::vector<ContractField>>> records;

  const ContractCommand* command(std::string_view name) const;
  const ContractEngineMethod* engineMethod(std::string_view name) const;
  const std::vector<ContractField>* record(std::string_view name) const;
};

// The compiled-in table, parsed on first use.
const BridgeContract& bridgeContract();

// Parses a table in the same form (the contract test reads drifted copies with it).
BridgeContract parseBridgeContract(const Json& table);

}  // namespace tessaline
