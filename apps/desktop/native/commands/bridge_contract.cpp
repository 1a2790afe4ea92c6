/*
 * Parses the bridge table into plain structs and answers lookups by name. The text is parsed once
 * into a shared constant, and the lookups scan its vectors in order, returning a pointer into them
 * or null when the name is unknown. Such pointers stay good only while the contract they came from
 * exists unchanged.
 */
#include "commands/bridge_contract.hpp"

#include <stdexcept>

namespace tessaline {

// The table's text, written into the build by CMake from the contracts package.
extern const char* const kBridgeContractJson;

namespace {

std::vector<ContractField> fields(const Json& object) {
  std::vector<ContractField> out;
  // A kind that is not a JSON string makes get throw, which ends the whole parse.
  for (const auto& [name, kind] : object.items()) out.push_back({name, kind.get<std::string>()});
  return out;
}

}  // namespace

bool ContractField::optional() const {
  return kind.ends_with("?") || kind.ends_with("|null");
}

const ContractField* ContractCommand::arg(std::string_view argName) const {
  for (const ContractField& field : args) {
    if (field.name == argName) return &field;
  }
  return nullptr;
}

const ContractCommand* BridgeContract::command(std::string_view name) const {
  for (const ContractCommand& c : commands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

const ContractEngineMethod* BridgeContract::engineMethod(std::string_view name) const {
  for (const ContractEngineMethod& m : engineMethods) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

// A record without members gives a pointer to an empty list, so null means only that the name is
// unknown.
const std::vector<ContractField>* BridgeContract::record(std::string_view name) const {
  for (const auto& [recordName, members] : records) {
    if (recordName == name) return &members;
  }
  return nullptr;
}

BridgeContract parseBridgeContract(const Json& table) {
  BridgeContract contract;
  for (const Json& c : table.at("commands")) {
    const std::string& runs = c.at("runs").get_ref<const std::string&>();
    // Checked up front because the choice below takes whatever is not "Sync" as a Task.
    if (runs != "Sync" && runs != "Task") throw std::invalid_argument("runs must be Sync or Task");
    contract.commands.push_back({c.at("name").get<std::string>(),
                                 runs == "Sync" ? Runs::Sync : Runs::Task, fields(c.at("args")),
                                 c.at("result").get<std::string>(), c.value("original", false),
                                 c.value("pending", false)});
  }
  for (const Json& m : table.at("engineMethods")) {
    contract.engineMethods.push_back({m.at("name").get<std::string>(),
                                      m.at("callers").get<std::string>(), fields(m.at("params")),
                                      m.at("result").get<std::string>()});
  }
  for (const auto& [name, members] : table.at("records").items()) {
    contract.records.emplace_back(name, fields(members));
  }
  return contract;
}

const BridgeContract& bridgeContract() {
  // Initialising a local static is thread-safe, and if parsing throws, the next call tries again.
  static const BridgeContract contract = parseBridgeContract(Json::parse(kBridgeContractJson));
  return contract;
}

}  // namespace tessaline
