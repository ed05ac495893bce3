// The loopback Dovecot POP3 server that scripts/pop3-server runs for tests and benchmarks:
// where it listens and which accounts it has (scripts/make-mailboxes writes them).
//
//   std::string why;
//   int port = Pop3ServerPort(&why);
//   ASSERT_NE(port, 0) << why;
//
// ctest sets POP3_SERVER_DIR for tests registered with require_pop3_server(); to run a test by
// hand, start the server and set it yourself (a Unix path, or a Windows one).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Pop3Account {
  const char* user;
  const char* pass;
  int messages;
};

// Fresh on every server start.
inline constexpr Pop3Account kPop3Small{"small", "small-pw", 3};
// Bodies with lines ".", "..", ".x", "..." (message 1), a 300-character line (2), a last line "." (3).
inline constexpr Pop3Account kPop3Dots{"dots", "dots-pw", 3};
// For tests that delete: the other accounts stay as they are.
inline constexpr Pop3Account kPop3Dele{"dele", "dele-pw", 3};
// For the tests over TLS, which delete too.
inline constexpr Pop3Account kPop3Secure{"secure", "secure-pw", 3};
// One message to be taken byte for byte: CR LF line ends in its Maildir file, a 1,000-character
// line, lines starting with ".", bare CR bytes and 8-bit bytes.
inline constexpr Pop3Account kPop3Octets{"octets", "octets-pw", 1};
// Only after `scripts/make-mailboxes DIR --bench`.
inline constexpr Pop3Account kPop3Big{"big", "big-pw", 100000};
inline constexpr Pop3Account kPop3Huge{"huge", "huge-pw", 1};
inline constexpr Pop3Account kPop3Scan{"scan", "scan-pw", 10000};

// The master user: no mailbox of its own; PLAIN with an account's name as the authorisation
// identity opens that account's mailbox with the master's password.
inline constexpr Pop3Account kPop3Master{"master", "master-pw", 0};

// Each account's OAuth bearer token for XOAUTH2 and OAUTHBEARER.
inline std::string Pop3Token(const Pop3Account& account) { return std::string(account.user) + "-token"; }

inline constexpr const char* kPop3Host = "127.0.0.1";

// Wine shows the Unix file system as drive Z:.
inline std::string Pop3ServerFile(const char* dir, const char* name) {
  std::string path = dir;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

// The port in the server's file `name` ("port", "tls-port", "ipv4-port"), or 0 with the reason
// in *why (or on stderr when why is null).
inline int Pop3ServerPortIn(const char* name, std::string* why) {
  std::string problem;
  int port = 0;
  const char* dir = std::getenv("POP3_SERVER_DIR");
  if (dir == nullptr || *dir == '\0') {
    problem = "POP3_SERVER_DIR is not set: run the test through ctest, or start scripts/pop3-server "
              "and set POP3_SERVER_DIR to its folder";
  } else {
    std::string file = Pop3ServerFile(dir, name);
    if (std::FILE* f = std::fopen(file.c_str(), "r")) {
      if (std::fscanf(f, "%d", &port) != 1 || port <= 0 || port > 65535) {
        port = 0;
        problem = "no port number in " + file;
      }
      std::fclose(f);
    } else {
      problem = "cannot read " + file + ": is scripts/pop3-server running?";
    }
  }
  if (port == 0) {
    if (why != nullptr)
      *why = problem;
    else
      std::fprintf(stderr, "Pop3ServerPort: %s\n", problem.c_str());
  }
  return port;
}

// The server's port on 127.0.0.1 and ::1 (or with tls, its port for POP3 over TLS).
inline int Pop3ServerPort(std::string* why = nullptr, bool tls = false) {
  return Pop3ServerPortIn(tls ? "tls-port" : "port", why);
}

// Message `number` of an account as its Maildir file holds it (the file names begin with the
// time stamps that fix the order), or "" with the reason in *why.
inline std::string Pop3MaildirMessage(const Pop3Account& account, int number, std::string* why) {
  const char* dir = std::getenv("POP3_SERVER_DIR");
  const std::string cur = Pop3ServerFile(dir ? dir : "", (std::string("mail\\") + account.user + "\\cur").c_str());
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(cur, error)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (number < 1 || static_cast<size_t>(number) > files.size()) {
    *why = "no message " + std::to_string(number) + " in " + cur + (error ? ": " + error.message() : "");
    return "";
  }
  std::ifstream file(files[number - 1], std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
