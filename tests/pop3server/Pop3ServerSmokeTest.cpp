// Talks to the loopback Dovecot fixture with plain blocking Winsock, to show that the server,
// its accounts and the port hand-over work before any of our own POP3 code is involved.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "support/Pop3Server.h"

namespace {

const std::string kNoReply = "<connection closed or timed out>";

bool IsOk(const std::string& reply) { return reply.compare(0, 3, "+OK") == 0; }
bool IsErr(const std::string& reply) { return reply.compare(0, 4, "-ERR") == 0; }

class Pop3ServerSmokeTest : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    std::string why;
    int port = Pop3ServerPort(&why);
    ASSERT_NE(port, 0) << why;

    sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(sock_, INVALID_SOCKET);
    // A broken server should fail the test, not hang it.
    DWORD timeoutMs = 10000;
    setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = inet_addr(kPop3Host);
    ASSERT_EQ(connect(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0)
        << "connect to " << kPop3Host << ":" << port << " failed, WSA error " << WSAGetLastError();
  }

  void TearDown() override {
    if (sock_ != INVALID_SOCKET) closesocket(sock_);
    WSACleanup();
  }

  // One reply line without its CR LF.
  std::string ReadLine() {
    for (;;) {
      size_t end = pending_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return line;
      }
      char chunk[4096];
      int n = recv(sock_, chunk, sizeof chunk, 0);
      if (n <= 0) return kNoReply;
      pending_.append(chunk, n);
    }
  }

  std::string Command(const std::string& command) {
    std::string line = command + "\r\n";
    if (send(sock_, line.data(), static_cast<int>(line.size()), 0) != static_cast<int>(line.size()))
      return "<send failed>";
    return ReadLine();
  }

  SOCKET sock_ = INVALID_SOCKET;
  std::string pending_;
};

TEST_F(Pop3ServerSmokeTest, LogsInAndListsTheSmallMailbox) {
  std::string greeting = ReadLine();
  EXPECT_TRUE(IsOk(greeting)) << greeting;

  std::string reply = Command(std::string("USER ") + kPop3Small.user);
  EXPECT_TRUE(IsOk(reply)) << reply;
  reply = Command(std::string("PASS ") + kPop3Small.pass);
  ASSERT_TRUE(IsOk(reply)) << reply;

  reply = Command("LIST");
  ASSERT_TRUE(IsOk(reply)) << reply;
  int messages = 0;
  for (std::string line = ReadLine(); line != "."; line = ReadLine()) {
    ASSERT_NE(line, kNoReply);
    ++messages;
  }
  EXPECT_EQ(messages, kPop3Small.messages);

  reply = Command("QUIT");
  EXPECT_TRUE(IsOk(reply)) << reply;
}

TEST_F(Pop3ServerSmokeTest, RejectsAWrongPassword) {
  std::string greeting = ReadLine();
  EXPECT_TRUE(IsOk(greeting)) << greeting;

  std::string reply = Command(std::string("USER ") + kPop3Small.user);
  EXPECT_TRUE(IsOk(reply)) << reply;
  reply = Command("PASS not-the-password");
  EXPECT_TRUE(IsErr(reply)) << reply;
}

}  // namespace
