// The real program in serve mode (tests only) against what a hostile page or peer on this
// computer could send: another site's name in Host, and many half-sent requests without the token.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/child_with_first_line.hpp"
#include "tests/vault_fixture.hpp"

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

class ServedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> environment = environmentWithout("TESSALINE_");
    std::erase_if(environment,
                  [](const std::string& v) { return v.starts_with("XDG_DATA_HOME="); });
    environment.push_back("XDG_DATA_HOME=" + (dir.path() / "data").string());
    StartedChild child =
        startWithFirstLine({(std::filesystem::path(TESSALINE_BIN_DIR) / "tessaline").string(),
                            "--serve", "127.0.0.1:0"},
                           environment, 60000);
    pid = child.pid;
    const std::size_t at = child.firstLine.find("127.0.0.1:");
    const std::size_t token = child.firstLine.find("token=");
    ASSERT_NE(at, std::string::npos) << child.firstLine;
    ASSERT_NE(token, std::string::npos) << child.firstLine;
    port = std::stoi(child.firstLine.substr(at + 10));
    runToken = child.firstLine.substr(token + 6, 64);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // A connection to the served port that has sent `text`.
  int connectAndSend(const std::string& text) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      ADD_FAILURE() << "no connection";
      return sock;
    }
    if (!text.empty()) send(sock, text.data(), text.size(), MSG_NOSIGNAL);
    return sock;
  }

  // The status line's code of the whole reply to `request`, or 0 when none came.
  int status(const std::string& request) {
    const int sock = connectAndSend(request);
    std::string reply;
    char buffer[4096];
    pollfd p{sock, POLLIN, 0};
    while (poll(&p, 1, 30000) > 0) {
      const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(got));
      if (reply.find("\r\n\r\n") != std::string::npos) break;
    }
    close(sock);
    return reply.starts_with("HTTP/1.1 ") ? std::stoi(reply.substr(9, 3)) : 0;
  }

  std::string call(const std::string& host) {
    return "POST /ipc/installation_identity HTTP/1.1\r\nHost: " + host +
           "\r\nx-tessaline-token: " + runToken + "\r\nContent-Length: 2\r\n\r\n{}";
  }

  TempDir dir;
  pid_t pid = -1;
  int port = 0;
  std::string runToken;
};

TEST_F(ServedProgram, AnswersOnlyRequestsAddressedToItsOwnLoopbackName) {
  const std::string own = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(status("GET /index.html HTTP/1.1\r\nHost: " + own + "\r\n\r\n"), 200);
  EXPECT_EQ(status(call(own)), 200);
  EXPECT_EQ(status(call("localhost:" + std::to_string(port))), 200);
  // A name of another site pointed at this computer, with the page's token or without.
  for (const std::string& host :
       {std::string("rebind.attacker.example:") + std::to_string(port), std::string("127.0.0.1"),
        std::string("127.0.0.1:1"), std::string()}) {
    EXPECT_EQ(status("GET /index.html HTTP/1.1\r\nHost: " + host + "\r\n\r\n"), 421) << host;
    EXPECT_EQ(status(call(host)), 421) << host;
  }
}

TEST_F(ServedProgram, OpensNoBrowserAndTouchesNoClipboardButRecordsForTheTest) {
  httplib::Client client("127.0.0.1", port);
  const httplib::Headers token{{"x-tessaline-token", runToken}};
  auto open = client.Post("/ipc/link_open", token, R"({"address":"https://www.sci.gov.in/x"})",
                          "application/json");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->status, 200) << open->body;
  auto refused = client.Post("/ipc/link_open", token, R"({"address":"file:///etc/passwd"})",
                             "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  auto copy = client.Post("/ipc/clipboard_write", token,
                          R"({"text":"Dear Ms Rao","html":"<p>x</p>"})", "application/json");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->status, 200) << copy->body;

  auto withoutToken = client.Get("/test/desktop");
  ASSERT_TRUE(withoutToken);
  EXPECT_EQ(withoutToken->status, 403);
  auto recorded = client.Get("/test/desktop", token);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(Json::parse(recorded->body),
            Json::parse(R"([{"kind":"open","address":"https://www.sci.gov.in/x"},
                            {"kind":"copy","text":"Dear Ms Rao","html":"<p>x</p>"}])"));
}

TEST_F(ServedProgram, HalfSentRequestsWithoutTheTokenDoNotHoldItUp) {
  // Two hundred requests whose headers never end, each trickling a byte now and then so no
  // single read ever waits long enough to time out.
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(connectAndSend(
        "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: "));
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done) {
      for (int sock : slow) send(sock, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(500ms);
    }
  });

  // A real call is answered while they are all still open.
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(20s);
  auto reply = client.Post("/ipc/installation_identity", {{"x-tessaline-token", runToken}}, "{}",
                           "application/json");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);

  // And none of them is kept past the time a request may take to arrive: the server shuts them.
  for (int sock : slow) {
    char buffer[256];
    bool closed = false;
    pollfd p{sock, POLLIN, 0};
    while (!closed && poll(&p, 1, 60000) > 0) {
      const ssize_t got = recv(sock, buffer, sizeof buffer, MSG_DONTWAIT);
      closed = got == 0 || (got < 0 && errno != EAGAIN);
    }
    EXPECT_TRUE(closed);
  }
  done = true;
  trickle.join();
  for (int sock : slow) close(sock);
}

}  // namespace
}  // namespace tessaline::testing
