// TPop3Client over IPv6 and to names with several addresses, against the loopback Dovecot (on
// 127.0.0.1 and ::1 at its port, on 127.0.0.1 alone at its ipv4-port). Names come from
// tests/support/local-names: "ipv6-only.test" is ::1, "dual-stack.test" is ::1 then 127.0.0.1.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/Pop3ClientTest.h"
#include "support/Pop3Server.h"

namespace {

// A port where nothing listens, on either family.
int FreePort()
{
    SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
    DWORD v6Only = 0;
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6Only), sizeof v6Only);
    sockaddr_in6 any = {};
    any.sin6_family = AF_INET6;
    int length = sizeof any;
    bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any);
    getsockname(s, reinterpret_cast<sockaddr*>(&any), &length);
    closesocket(s);
    return ntohs(any.sin6_port);
}

class Pop3IPv6Test : public Pop3ClientTest {
protected:
    Pop3IPv6Test()
    {
        client->SetUserName(kPop3Small.user);
        client->SetPassWord(kPop3Small.pass);
    }

    static int Port(const char* file)
    {
        std::string why;
        const int port = Pop3ServerPortIn(file, &why);
        EXPECT_NE(port, 0) << why;
        return port;
    }
    // Connects and logs in from a fresh transcript.
    bool LogIn(const String& host, int port)
    {
        transcript.clear();
        client->SetHost(host);
        client->SetPort(IntToStr(port));
        return client->Pass();
    }
};

}  // namespace

// A host that stands for one address shows the line as always; a name with several says which
// one answered.
TEST_F(Pop3IPv6Test, DovecotOnIPv6IsReachedByItsAddressAndByAName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"::1", "Connected with POP3 server"},
        {"ipv6-only.test", "Connected with POP3 server"},
        {"localhost", "Connected with POP3 server ::1"},
    };
    for (const auto& [host, connected] : cases) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(LogIn(host, Port("port"))) << client->ErrorMessage();
        EXPECT_EQ(transcript.at(0), connected);
        EXPECT_EQ(transcript.back(), "< +OK Logged in.");
        EXPECT_TRUE(client->Quit());
    }
}

TEST_F(Pop3IPv6Test, ANameWhoseIPv6AddressRefusesIsReachedThroughItsIPv4One)
{
    ASSERT_TRUE(LogIn("dual-stack.test", Port("ipv4-port"))) << client->ErrorMessage();
    EXPECT_EQ(transcript.at(0), "Connected with POP3 server 127.0.0.1 (::1: Connection refused)");
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3IPv6Test, ANameWhoseAddressesAllRefuseFailsNamingEachOne)
{
    EXPECT_FALSE(LogIn("dual-stack.test", FreePort()));
    EXPECT_EQ(client->ErrorMessage(),
              "-ERR Can't connect to host 'dual-stack.test' (::1: Connection refused; 127.0.0.1: Connection refused)");
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
}

// The certificate carries "localhost", 127.0.0.1 and ::1: each is checked as typed, never
// against the address that answered.
TEST_F(Pop3IPv6Test, OverTlsTheCertificateIsCheckedForTheNameOrTheAddressTyped)
{
    const char* dir = std::getenv("POP3_SERVER_DIR");
    client->SetSecurity(pop3Tls);
    client->SetCAFile(Pop3ServerFile(dir ? dir : "", "pki\\ca.pem"));
    for (const char* host : {"localhost", "::1", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(LogIn(host, Port("tls-port"))) << client->ErrorMessage();
        EXPECT_EQ(transcript.at(1).rfind("TLS: TLS 1.", 0), 0u) << transcript.at(1);
        EXPECT_TRUE(client->Quit());
    }
}
