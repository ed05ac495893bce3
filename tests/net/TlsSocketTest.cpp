// TWSocket over TLS, against openssl's servers (each sends every line back reversed) and the
// scripted peer for servers that are no TLS servers at all.
#include <cmath>

#include "SocketTestKit.h"
#include "support/TlsServer.h"

namespace {

using namespace PeerScript;

class TlsSocketTest : public SocketTest {
protected:
    std::unique_ptr<TProbeSocket> TlsSocket(const std::string& port)
    {
        auto socket = std::make_unique<TProbeSocket>(nullptr);
        socket->SetMultiThreaded(true);
        socket->SetProto("tcp");
        socket->SetPort(port);
        socket->SetAddr("localhost");
        socket->SetUseTls(true);
        socket->SetTlsCAFile(TlsServerFile("pki\\ca.pem"));
        return socket;
    }
};

TEST_F(TlsSocketTest, ConnectedOverTlsLinesGoBothWaysAsOverTcp)
{
    auto socket = TlsSocket(TlsServerPort("good"));
    TEventLog log;
    log.Attach(*socket);
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected)) << socket->TlsError();
    EXPECT_TRUE(socket->TlsActive());
    EXPECT_EQ(socket->TlsError(), "");
    EXPECT_EQ(log.Count("SessionConnected 0"), 1);
    EXPECT_NE(socket->TlsDescription().find("subject localhost, issuer Varnel Test Root"), std::string::npos)
        << socket->TlsDescription();

    // Two lines in one send; a line longer than the line limit comes in two pieces.
    socket->SendStr("first\r\nsecond\r\n");
    String line;
    socket->ReadLine(10, line);
    EXPECT_EQ(line, "tsrif");
    socket->ReadLine(10, line);
    EXPECT_EQ(line, "dnoces");
    socket->SendStr(std::string(300, 'z') + "a\r\n");
    socket->ReadLine(10, line);
    EXPECT_EQ(line, "a" + std::string(253, 'z'));
    socket->ReadLine(10, line);
    EXPECT_EQ(line, std::string(47, 'z'));
    socket->Close();
    EXPECT_FALSE(socket->TlsActive());
}

// A certificate that does not check out ends the connection before anything else is sent.
TEST_F(TlsSocketTest, ARefusedCertificateEndsTheConnectionWithItsReason)
{
    struct TCase {
        const char* server;
        const char* reason;
    };
    const TCase cases[] = {
        {"other-name", "certificate refused: the certificate is not for the name localhost (SHA-256 "},
        {"expired", "certificate refused: the certificate has expired or is not valid yet (SHA-256 "},
        {"unknown", "certificate refused: the certificate's issuer is not trusted (SHA-256 "},
        {"partial", "certificate refused: the certificate's chain is incomplete (issuer unknown) (SHA-256 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.server);
        auto socket = TlsSocket(TlsServerPort(c.server));
        socket->Connect();
        EXPECT_FALSE(socket->Wait(10, wsConnected));
        EXPECT_EQ(socket->State(), wsClosed);
        EXPECT_EQ(socket->TlsError().rfind(c.reason, 0), 0u) << socket->TlsError();
    }
}

// Whole days from now to midnight UTC at the start of Day.
int DaysUntil(WORD Year, WORD Month, WORD Day)
{
    SYSTEMTIME end = {};
    end.wYear = Year;
    end.wMonth = Month;
    end.wDay = Day;
    FILETIME endTime = {}, now = {};
    SystemTimeToFileTime(&end, &endTime);
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER a, b;
    a.LowPart = endTime.dwLowDateTime;
    a.HighPart = endTime.dwHighDateTime;
    b.LowPart = now.dwLowDateTime;
    b.HighPart = now.dwHighDateTime;
    const double days = (static_cast<double>(a.QuadPart) - static_cast<double>(b.QuadPart)) / 864000000000.0;
    return static_cast<int>(std::floor(days));
}

// What each handshake gave, also for a certificate that was then refused; the facts of one
// connection are gone with the next one.
TEST_F(TlsSocketTest, TheFactsOfEachHandshakeAreKeptUntilTheNextConnection)
{
    using P = TCertificateProblem;
    struct TCase {
        const char* server;
        P problem;
        const char* error;  // the start of CertificateError
        bool chainComplete;
        const char* keyAlgorithm;
        int keyBits;
        const char* issuer;
    };
    const TCase cases[] = {
        {"good", P::None, "", true, "RSA", 2048, "Varnel Test Root"},
        {"chain", P::None, "", true, "RSA", 2048, "Varnel Test Intermediate"},
        {"ec", P::None, "", true, "ECDSA", 384, "Varnel Test Root"},
        {"expired", P::Expired, "the certificate has expired", true, "RSA", 2048, "Varnel Test Root"},
        {"future", P::NotYetValid, "the certificate has expired or is not valid yet", true, "RSA", 2048,
         "Varnel Test Root"},
        {"unknown", P::Untrusted, "the certificate's issuer is not trusted", true, "RSA", 2048, "Unknown Test Root"},
        {"partial", P::Untrusted, "the certificate's chain is incomplete", false, "RSA", 2048, "Varnel Test Intermediate"},
        {"other-name", P::NotForName, "the certificate is not for the name localhost", true, "RSA", 2048,
         "Varnel Test Root"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.server);
        auto socket = TlsSocket(TlsServerPort(c.server));
        socket->Connect();
        socket->Wait(10, wsConnected);
        const bool refused = *c.error != '\0';
        EXPECT_EQ(socket->State(), refused ? wsClosed : wsConnected) << socket->TlsError();
        const TTlsFacts& facts = socket->TlsFacts();
        EXPECT_TRUE(facts.Established);
        EXPECT_EQ(facts.Protocol.rfind("TLS 1.", 0), 0u) << facts.Protocol;
        EXPECT_EQ(socket->TlsDescription().rfind(facts.Protocol + ", " + facts.Cipher, 0), refused ? String::npos : 0u);
        EXPECT_EQ(facts.CertificateProblem, c.problem);
        EXPECT_EQ(facts.CertificateError.rfind(c.error, 0), 0u) << facts.CertificateError;
        EXPECT_EQ(refused, !facts.CertificateError.empty());
        EXPECT_EQ(facts.ChainComplete, c.chainComplete);
        EXPECT_EQ(facts.KeyAlgorithm, c.keyAlgorithm);
        EXPECT_EQ(facts.KeyBits, c.keyBits);
        EXPECT_EQ(facts.SignatureAlgorithm, "sha256RSA");
        EXPECT_EQ(facts.Issuer, c.issuer);
        EXPECT_EQ(facts.Subject, String(c.server) == "other-name" ? "other.example" : "localhost");
        // 825 days from the making of the test certificates; the expired one's end is fixed.
        if (String(c.server) == "expired") {
            EXPECT_EQ(facts.DaysToExpiry, DaysUntil(2020, 12, 31));
        } else if (String(c.server) == "future") {
            EXPECT_EQ(facts.DaysToExpiry, DaysUntil(2041, 12, 31));
        } else {
            EXPECT_TRUE(facts.DaysToExpiry >= 0 && facts.DaysToExpiry <= 825) << facts.DaysToExpiry;
        }
        if (refused) {
            EXPECT_NE(socket->TlsError().find("(SHA-256 " + facts.Fingerprint + ")"), String::npos);
        }
        socket->Close();
    }

    TScriptedPeer plain({Send("+OK plain\r\n"), Pause(300)});
    auto socket = TlsSocket(TlsServerPort("good"));
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected));
    ASSERT_TRUE(socket->TlsFacts().Established);
    socket->Close();
    socket->SetUseTls(false);
    socket->SetProto("tcp");
    socket->SetPort(plain.PortText());
    socket->SetAddr("127.0.0.1");
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected));
    EXPECT_FALSE(socket->TlsFacts().Established);
    EXPECT_EQ(socket->TlsFacts().Fingerprint, "");
}

TEST_F(TlsSocketTest, APinnedFingerprintAcceptsThatCertificateOnly)
{
    // Learn the fingerprint from a refusal, as a user would.
    auto socket = TlsSocket(TlsServerPort("other-name"));
    socket->Connect();
    ASSERT_FALSE(socket->Wait(10, wsConnected));
    const std::string error = socket->TlsError();
    const size_t at = error.find("SHA-256 ");
    ASSERT_NE(at, std::string::npos);
    const std::string fingerprint = error.substr(at + 8, error.size() - at - 9);

    socket->SetProto("tcp");
    socket->SetPort(TlsServerPort("other-name"));
    socket->SetAddr("localhost");
    socket->SetTlsTrustedFingerprint(fingerprint);
    socket->Connect();
    EXPECT_TRUE(socket->Wait(10, wsConnected)) << socket->TlsError();
    socket->Close();

    // Another certificate with the same subject is refused all the same.
    socket->SetProto("tcp");
    socket->SetPort(TlsServerPort("expired"));
    socket->SetAddr("localhost");
    socket->Connect();
    EXPECT_FALSE(socket->Wait(10, wsConnected));
    EXPECT_NE(socket->TlsError().find("expired"), std::string::npos) << socket->TlsError();
}

// Servers that are no TLS servers: a clear failure within the time limit, and the component
// connects as well as ever afterwards.
TEST_F(TlsSocketTest, AServerThatDoesNotSpeakTlsFailsTheHandshake)
{
    struct TCase {
        const char* name;
        std::vector<TStep> script;
        const char* reason;
    };
    const TCase cases[] = {
        {"garbage", {Send("+OK this is no TLS record\r\n"), Pause(300)}, "TLS handshake failed"},
        {"close", {Receive(5), Close()}, "the server closed the connection during the TLS handshake"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPeer peer(c.script);
        auto socket = TlsSocket(peer.PortText());
        socket->Connect();
        DWORD start = GetTickCount();
        EXPECT_FALSE(socket->Wait(10, wsConnected));
        EXPECT_LT(GetTickCount() - start, 5000u);
        EXPECT_EQ(socket->TlsError().rfind(c.reason, 0), 0u) << socket->TlsError();
        EXPECT_EQ(socket->State(), wsClosed);

        socket->SetProto("tcp");
        socket->SetPort(TlsServerPort("good"));
        socket->SetAddr("localhost");
        socket->Connect();
        EXPECT_TRUE(socket->Wait(10, wsConnected)) << socket->TlsError();
        socket->Close();
    }
}

// Only a session the server ends with close_notify has surely said all it meant to.
TEST_F(TlsSocketTest, AnEndWithoutCloseNotifyIsReportedAndAnOrderlyEndIsNot)
{
    struct TCase {
        const char* command;
        std::vector<String> lines;
        const char* error;
    };
    const TCase cases[] = {
        {"LIST", {"+OK 3 messages:", "1 100", "2 200"}, "The server closed the TLS connection without close_notify"},
        {"QUIT", {"+OK bye"}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command);
        auto socket = TlsSocket(TlsServerPort("cut"));
        socket->Connect();
        ASSERT_TRUE(socket->Wait(10, wsConnected)) << socket->TlsError();
        String line;
        socket->ReadLine(10, line);
        ASSERT_EQ(line, "+OK cut-short server");
        socket->SendStr(String(c.command) + "\r\n");
        std::vector<String> lines;
        for (size_t i = 0; i <= c.lines.size(); ++i) {
            socket->ReadLine(10, line);
            if (socket->State() != wsConnected) break;
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(line, "");
        EXPECT_EQ(socket->State(), wsClosed);
        EXPECT_EQ(socket->TlsError(), c.error);
        EXPECT_FALSE(socket->TlsActive());
    }
}

TEST_F(TlsSocketTest, StartTlsUpgradesAConnectedSocket)
{
    auto socket = TlsSocket(TlsServerPort("good"));
    socket->SetUseTls(false);
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected));
    EXPECT_FALSE(socket->TlsActive());
    ASSERT_TRUE(socket->StartTls(10)) << socket->TlsError();
    EXPECT_TRUE(socket->TlsActive());
    socket->SendStr("upgraded\r\n");
    String line;
    socket->ReadLine(10, line);
    EXPECT_EQ(line, "dedargpu");
}

// Plain text that came after the server's go-ahead would read as protected once TLS is on:
// the handshake is not begun, and the connection ends with the reason.
TEST_F(TlsSocketTest, PlainTextAfterTheGoAheadEndsTheConnectionBeforeTheHandshake)
{
    TScriptedPeer peer({Send("+OK begin TLS\r\n+OK injected\r\n"), Close()});
    auto socket = TlsSocket(peer.PortText());
    socket->SetUseTls(false);
    socket->SetAddr("127.0.0.1");
    socket->Connect();
    ASSERT_TRUE(socket->Wait(10, wsConnected));
    String line;
    socket->ReadLine(10, line);
    ASSERT_EQ(line, "+OK begin TLS");
    EXPECT_FALSE(socket->StartTls(10));
    EXPECT_EQ(socket->TlsError().rfind("plain text came after the go-ahead for TLS", 0), 0u) << socket->TlsError();
    EXPECT_EQ(socket->State(), wsClosed);
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.ReceivedBytes(), "");  // no hello
}

}  // namespace
