// The TLS session and the certificate check against openssl's TLS servers on loopback, one per
// test certificate (scripts/tls-server), over a plain blocking connection.
#include <gtest/gtest.h>

#include <winsock.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "net/TlsCertificate.h"
#include "net/TlsSession.h"
#include "support/Pop3Server.h"

namespace {

std::string ServerFile(const char* name)
{
    const char* dir = std::getenv("TLS_SERVER_DIR");
    return Pop3ServerFile(dir ? dir : "", name);
}

int ServerPort(const char* server)
{
    int port = 0;
    if (std::FILE* f = std::fopen(ServerFile((std::string(server) + ".port").c_str()).c_str(), "r")) {
        if (std::fscanf(f, "%d", &port) != 1) port = 0;
        std::fclose(f);
    }
    return port;
}

// A blocking loopback connection carrying one TLS session.
class TTlsConnection {
public:
    explicit TTlsConnection(const char* server, const String& name = "localhost") : Session(name)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<u_short>(ServerPort(server)));
        to.sin_addr.s_addr = inet_addr("127.0.0.1");
        Connected = to.sin_port != 0 && connect(FSocket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~TTlsConnection()
    {
        closesocket(FSocket);
        WSACleanup();
    }

    void Send(const String& bytes) { send(FSocket, bytes.data(), static_cast<int>(bytes.size()), 0); }
    // One receive; false at the end of the connection.
    bool Receive(String& bytes)
    {
        char buffer[16384];
        int n = recv(FSocket, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        bytes.assign(buffer, n);
        return true;
    }

    TTlsSession::TResult Handshake()
    {
        String out;
        if (!Session.Start(out)) return TTlsSession::tlsFailed;
        Send(out);
        TTlsSession::TResult r = TTlsSession::tlsNeedMore;
        String in;
        while (r == TTlsSession::tlsNeedMore && Receive(in)) {
            out.clear();
            r = Session.Handshake(in.data(), static_cast<int>(in.size()), out);
            Send(out);
        }
        return r;
    }

    // Plain text until it holds a line end, or the connection ends. The bytes go to the session
    // a few at a time, so records arrive in pieces.
    String ReadLine()
    {
        String plain, out, in;
        while (plain.find('\n') == String::npos && Receive(in)) {
            for (size_t at = 0; at < in.size(); at += 7) {
                int piece = static_cast<int>(std::min<size_t>(7, in.size() - at));
                if (Session.Decrypt(in.data() + at, piece, plain, out) == TTlsSession::tlsFailed) return plain;
            }
            Send(out);
        }
        return plain;
    }

    TTlsSession Session;
    bool Connected = false;

private:
    SOCKET FSocket;
};

TEST(TlsSession, AHandshakeThenLinesBothWays)
{
    TTlsConnection c("good");
    ASSERT_TRUE(c.Connected) << "is scripts/tls-server running? TLS_SERVER_DIR=" << ServerFile("");
    ASSERT_EQ(c.Handshake(), TTlsSession::tlsDone) << c.Session.ErrorText();
    EXPECT_TRUE(c.Session.Established());
    EXPECT_EQ(c.Session.ConnectionText().rfind("TLS 1.", 0), 0u) << c.Session.ConnectionText();

    c.Send(c.Session.Encrypt("hello over tls\n", 15));
    EXPECT_EQ(c.ReadLine(), "slt revo olleh\n");
    String line(10000, 'x');
    line[0] = 'a';
    line += "\n";
    c.Send(c.Session.Encrypt(line.data(), static_cast<int>(line.size())));
    String back = c.ReadLine();
    ASSERT_EQ(back.size(), line.size());
    EXPECT_EQ(back[back.size() - 2], 'a');

    // More than a record holds goes out as several records, each with its five-byte header.
    String big(40000, 'y');
    String records = c.Session.Encrypt(big.data(), static_cast<int>(big.size()));
    int count = 0;
    for (size_t at = 0; at + 5 <= records.size(); ++count)
        at += 5 + ((static_cast<unsigned char>(records[at + 3]) << 8) | static_cast<unsigned char>(records[at + 4]));
    EXPECT_EQ(count, 3);
}

// Which check refuses each server's certificate, with the test root as the only root.
TEST(TlsCertificate, EachFaultIsNamed)
{
    using P = TCertificateProblem;
    struct TCase {
        const char* server;
        const char* name;
        P problem;
        const char* text;  // "" when the certificate checks out
    };
    const TCase cases[] = {
        {"good", "localhost", P::None, ""},
        {"chain", "localhost", P::None, ""},
        {"other-name", "localhost", P::NotForName, "the certificate is not for the name localhost"},
        {"good", "mail.example", P::NotForName, "the certificate is not for the name mail.example"},
        // A server typed as an address: the certificate's IP address entries, whatever the platform matches.
        {"good", "127.0.0.1", P::None, ""},
        {"good", "::1", P::None, ""},
        {"good", "0:0::1", P::None, ""},
        {"good", "127.0.0.2", P::NotForName, "the certificate is not for the name 127.0.0.2"},
        {"chain", "127.0.0.1", P::NotForName, "the certificate is not for the name 127.0.0.1"},
        {"chain", "::1", P::NotForName, "the certificate is not for the name ::1"},
        {"expired", "localhost", P::Expired, "the certificate has expired or is not valid yet"},
        {"future", "localhost", P::NotYetValid, "the certificate has expired or is not valid yet"},
        {"unknown", "localhost", P::Untrusted, "the certificate's issuer is not trusted"},
        {"partial", "localhost", P::Untrusted, "the certificate's chain is incomplete (issuer unknown)"},
    };
    TCertificateCheck check;
    ASSERT_EQ(check.UseCAFile(ServerFile("pki\\ca.pem")), "");
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(t.server) + " as " + t.name);
        TTlsConnection c(t.server, t.name);
        ASSERT_TRUE(c.Connected);
        ASSERT_EQ(c.Handshake(), TTlsSession::tlsDone) << c.Session.ErrorText();
        const TCertificateVerdict verdict = check.Verify(c.Session.PeerCertificate(), t.name);
        EXPECT_EQ(verdict.Problem, t.problem);
        EXPECT_EQ(verdict.Text, t.text);
    }
}

TEST(TlsCertificate, WithoutTheCAFileTheTestRootIsNobodys)
{
    TTlsConnection c("good");
    ASSERT_EQ(c.Handshake(), TTlsSession::tlsDone) << c.Session.ErrorText();
    TCertificateCheck check;
    EXPECT_EQ(check.Verify(c.Session.PeerCertificate(), "localhost").Problem, TCertificateProblem::Untrusted);
    EXPECT_EQ(check.UseCAFile(ServerFile("missing.pem")), "cannot read the CA file " + ServerFile("missing.pem"));
}

TEST(TlsCertificate, ACAFileWrittenAgainIsReadAgain)
{
    auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "varnel-ca-" + std::to_string(GetCurrentProcessId()) + ".pem";
    TTlsConnection c("good");
    ASSERT_EQ(c.Handshake(), TTlsSession::tlsDone) << c.Session.ErrorText();
    const struct {
        const char* root;
        TCertificateProblem problem;
    } turns[] = {{"pki\\ca.pem", TCertificateProblem::None},
                 {"pki\\stranger.pem", TCertificateProblem::Untrusted},
                 {"pki\\ca.pem", TCertificateProblem::None}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.root);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents(ServerFile(turn.root));
        TCertificateCheck check;
        ASSERT_EQ(check.UseCAFile(path), "");
        EXPECT_EQ(check.Verify(c.Session.PeerCertificate(), "localhost").Problem, turn.problem);
    }
    DeleteFileA(path.c_str());
}

TEST(TlsCertificate, TheFingerprintIsTheSha256OfTheCertificate)
{
    TTlsConnection c("good");
    ASSERT_EQ(c.Handshake(), TTlsSession::tlsDone) << c.Session.ErrorText();
    // Written by openssl next to the certificate (see tests/net/CMakeLists.txt).
    std::FILE* f = std::fopen(ServerFile("pki\\good.sha256").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char expected[200] = {};
    ASSERT_EQ(std::fscanf(f, "sha256 Fingerprint=%199s", expected), 1);
    std::fclose(f);
    EXPECT_EQ(Sha256Fingerprint(c.Session.PeerCertificate()), expected);
    const String text = CertificateText(c.Session.PeerCertificate());
    EXPECT_NE(text.find("subject localhost, issuer Varnel Test Root, expires "), String::npos) << text;
    EXPECT_NE(text.find(String("SHA-256 ") + expected), String::npos) << text;
}

}  // namespace
