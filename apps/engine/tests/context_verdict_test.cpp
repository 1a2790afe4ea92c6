// The pack's verdict with the real privacy scanner: judged on what the standard scan will send,
// not on the raw pack.
#include <gtest/gtest.h>

#include "context/context_pack.hpp"
#include "context/pack_verdict.hpp"
#include "privacy/scanner.hpp"

namespace engine {
namespace {

std::string pack(const std::string& document) {
  PackInput in;
  in.query = "Summarise the access notes.";
  in.documents = {document};
  return buildContextPack(in).rendered;
}

TEST(ContextVerdict, APackIsJudgedAfterTheStandardScanHidesWhatItFinds) {
  const Json plain = verifyPack(pack("The access notes were reviewed on a Tuesday."));
  EXPECT_EQ(plain["outcome"], "allowed") << plain.dump();
  EXPECT_TRUE(plain["mayTransmit"].get<bool>());

  // A credential in a document would block the raw text, but the scan replaces it before
  // anything leaves, so the pack itself may go ahead.
  const std::string withSecret = pack(
      "Server login: postgres://admin:Vq8!rT2zLp@db.internal.example:5432/prod\n"
      "AWS key AKIAIOSFODNN7EXAMPLE with secret wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
  EXPECT_FALSE(privacy::verifyOutbound(withSecret)["mayTransmit"].get<bool>());
  const Json judged = verifyPack(withSecret);
  EXPECT_TRUE(judged["mayTransmit"].get<bool>()) << judged.dump();
  EXPECT_NE(judged["outcome"], "blocked");
  EXPECT_FALSE(judged["message"].get<std::string>().empty());
}

}  // namespace
}  // namespace engine
