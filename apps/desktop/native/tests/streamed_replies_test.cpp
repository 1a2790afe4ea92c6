// Large results waiting for the window's page: taken once by their token, and written into a
// pipe whole, or ended so that what was read can never pass for a value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/streamed_replies.hpp"

namespace tessaline::testing {
namespace {

std::string readAll(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  ::close(fd);
  return out;
}

TEST(StreamedReplies, ATokenIsTakenOnceAndNeverGuessed) {
  StreamedReplies replies;
  const std::string token = replies.add(CommandValue(Json{{"a", 1}}));
  EXPECT_GE(token.size(), 64u);
  EXPECT_NE(replies.add(CommandValue(Json(2))), token);
  EXPECT_FALSE(replies.take("not-a-token"));
  std::optional<CommandValue> value = replies.take(token);
  ASSERT_TRUE(value);
  EXPECT_EQ(Json(*value), (Json{{"a", 1}}));
  EXPECT_FALSE(replies.take(token));
}

TEST(StreamedReplies, APipeCarriesTheWholeTextOrEndsInAByteNoJsonHolds) {
  const std::string text = Json{{"text", std::string(300000, 'z')}}.dump();
  auto inPieces = [text](const base::TextSink& sink) {
    for (std::size_t at = 0; at < text.size(); at += 5000) sink(text.substr(at, 5000));
  };
  EXPECT_EQ(readAll(StreamedReplies::startWriting(CommandValue::streamed(inPieces))), text);

  auto breaksOff = [text](const base::TextSink& sink) {
    sink(text.substr(0, 100000));
    throw std::runtime_error("the engine's reply was cut");
  };
  const std::string read =
      readAll(StreamedReplies::startWriting(CommandValue::streamed(breaksOff)));
  EXPECT_EQ(read, text.substr(0, 100000) + StreamedReplies::kBrokenOff);
  EXPECT_TRUE(Json::parse(read, nullptr, false).is_discarded());
}

// The app's state ends after the window: a writer whose page stopped reading, and a value being
// dropped, must have let go of what they read from by the time finishWriting returns.
TEST(StreamedReplies, FinishingStopsAWriterNoOneReadsAndWaitsForItAndForDrops) {
  // Sets its flag when the value holding it lets go.
  struct Source {
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    ~Source() { *released = true; }
  };
  auto writing = std::make_shared<Source>();
  auto dropping = std::make_shared<Source>();
  const std::shared_ptr<std::atomic<bool>> writerReleased = writing->released;
  const std::shared_ptr<std::atomic<bool>> dropReleased = dropping->released;
  const std::string piece(64 * 1024, 'z');
  // Far more than a pipe holds: the writer blocks on the pipe nobody reads. Like the engine's
  // reader, it goes on to its own end after the sink refuses.
  auto large = [source = std::move(writing), piece](const base::TextSink& sink) {
    bool wanted = true;
    for (int i = 0; i < 200; ++i) wanted = wanted && sink(piece);
  };
  auto unread = [source = std::move(dropping)](const base::TextSink&) {};
  const int fd = StreamedReplies::startWriting(CommandValue::streamed(std::move(large)));
  ASSERT_GE(fd, 0);
  StreamedReplies::drop(CommandValue::streamed(std::move(unread)));
  StreamedReplies::finishWriting();
  EXPECT_TRUE(*writerReleased);
  EXPECT_TRUE(*dropReleased);
  ::close(fd);

  // Writing works again afterwards.
  EXPECT_EQ(readAll(StreamedReplies::startWriting(CommandValue(Json(7)))), "7");
}

}  // namespace
}  // namespace tessaline::testing
