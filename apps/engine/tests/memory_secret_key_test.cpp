// The memory key in a real Secret Service. Runs only in an engine built with libsecret and with a
// session bus (for example under `dbus-run-session` with gnome-keyring unlocked); it uses an
// account of its own and removes it, so a person's real item is never touched.
#include "memory/secret_service_key.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace engine {
namespace {

TEST(MemorySecretKey, MadeOnceThenFoundAndNeverRemadeOverExistingData) {
#ifndef TESSALINE_HAVE_LIBSECRET
  GTEST_SKIP() << "this engine is built without libsecret";
#else
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
  const std::string account = "engine-memory-key-test-" + std::to_string(std::random_device{}());

  const SecretServiceKey missing = memoryKeyFromSecretService(false, account.c_str());
  EXPECT_FALSE(missing.keyHex);
  EXPECT_FALSE(missing.problem.empty());

  const SecretServiceKey made = memoryKeyFromSecretService(true, account.c_str());
  ASSERT_TRUE(made.keyHex) << made.problem;
  EXPECT_EQ(made.keyHex->size(), 64u);
  const SecretServiceKey found = memoryKeyFromSecretService(false, account.c_str());
  ASSERT_TRUE(found.keyHex) << found.problem;
  EXPECT_EQ(*found.keyHex, *made.keyHex);
  EXPECT_EQ(*memoryKeyFromSecretService(true, account.c_str()).keyHex, *made.keyHex);

  EXPECT_TRUE(forgetMemoryKeyInSecretService(account.c_str()));
  EXPECT_FALSE(memoryKeyFromSecretService(false, account.c_str()).keyHex);
#endif
}

}  // namespace
}  // namespace engine
