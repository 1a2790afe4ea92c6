#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "standin_server.hpp"
#include "test_signer.hpp"

namespace standin::testing {

inline constexpr const char* kPoolId = "local_TestPool";
inline constexpr const char* kClientId = "test-client";
inline constexpr const char* kIssuerEndpoint = "http://127.0.0.1:9";

// A reply as the tests read it.
struct Reply {
  int status = 0;
  nlohmann::json body;  // null when the body is not JSON
  httplib::Headers headers;
  std::string raw;
};

// The stand-in served in this process on a free loopback port, trusting a test key.
class StandinFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options before the server starts; tests adjust them in their own SetUp before calling
  // startServer(), or use the defaults.
  virtual void adjust(StandinOptions&) {}
  void startServer();

  std::string baseUrl() const;
  std::string tokenFor(const std::string& subject, const std::string& email = "a@example.com",
                       long long lifetime = 3600) const;

  Reply call(const std::string& method, const std::string& path, const std::string& token,
             const std::string& body = "", const httplib::Headers& headers = {});
  Reply callJson(const std::string& method, const std::string& path, const std::string& token,
                 const nlohmann::json& body, const httplib::Headers& headers = {});
  // Accepts the current legal documents for the token's account.
  void consent(const std::string& token);
  // A completion request with the question after a document passage.
  static nlohmann::json completionBody(const std::string& documents, const std::string& question);

  std::unique_ptr<TestSigner> signer_;
  std::unique_ptr<StandinServer> server_;
  StandinOptions options_;
};

std::string issuer();

}  // namespace standin::testing
