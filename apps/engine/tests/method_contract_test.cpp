// The engine's methods against the bridge's table that the host and the interface share: every
// method the table says someone sends is registered, and nothing else is.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine_methods.hpp"

namespace engine {
namespace {

TEST(MethodContract, TheEngineRegistersExactlyTheTablesMethods) {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) +
                   "/packages/contracts/src/bridge/bridge.contract.json");
  std::stringstream text;
  text << in.rdbuf();
  const Json table = Json::parse(text.str());
  std::set<std::string> declared;
  for (const Json& method : table.at("engineMethods")) {
    // "none": refused on the pass-through and never sent, so the engine need not have it.
    if (method.at("callers") != "none") declared.insert(method.at("name").get<std::string>());
  }
  std::set<std::string> registered;
  for (const auto& [name, method] : buildMethodTable()) registered.insert(name);
  EXPECT_EQ(registered, declared);
}

}  // namespace
}  // namespace engine
