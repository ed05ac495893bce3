// TPop3Client's log-in methods against the loopback Dovecot, which offers every SASL mechanism.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "pop3/Pop3Cli.h"
#include "pop3/SecretCheck.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

namespace {

class Pop3AuthDovecotTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        const int port = Pop3ServerPort(&why);
        ASSERT_NE(port, 0) << why;
        wait = new TWait(&owner);
        client = new TPop3Client(&owner);
        client->SetWait(wait);
        client->SetHost(kPop3Host);
        client->SetPort(IntToStr(port));
        client->SetTimeOut(30);
        client->SetUserName(kPop3Small.user);
        client->SetPassWord(kPop3Small.pass);
        client->SetToken(Pop3Token(kPop3Small));
        client->OnDisplay = TPop3Display::Of(display);
        client->OnListLine = TNotifyEvent::Of(listLine);
    }

    void TearDown() override
    {
        for (const String& line : transcript)
            EXPECT_FALSE(ShowsSecret(line, {client->PassWord(), client->Token()})) << line;
    }

    // The first transcript line that begins with the text, or "".
    String LineFrom(const String& begin) const
    {
        for (const String& line : transcript)
            if (line.compare(0, begin.size(), begin) == 0) return line;
        return "";
    }

    TComponent owner{nullptr};
    TWait* wait = nullptr;
    TPop3Client* client = nullptr;
    std::vector<String> transcript;
    int listed = 0;
    std::function<void(TObject*, const String&)> display = [this](TObject*, const String& msg) { transcript.push_back(msg); };
    std::function<void(TObject*)> listLine = [this](TObject*) { ++listed; };
};

TEST_F(Pop3AuthDovecotTest, EveryLogInMethodLogsInAndLists)
{
    struct Case {
        TPop3LogInMethod method;
        String command;  // how the log-in's command begins
        bool token = true;
    };
    const Case cases[] = {
        {pop3UserPass, "> USER small"},
        {pop3Apop, "> APOP small ****"},
        {pop3SaslPlain, "> AUTH PLAIN **** (^@small^@****)"},
        {pop3SaslLogin, "> AUTH LOGIN"},
        {pop3SaslCramMd5, "> AUTH CRAM-MD5"},
        {pop3SaslScramSha1, "> AUTH SCRAM-SHA-1 "},
        {pop3SaslScramSha256, "> AUTH SCRAM-SHA-256 "},
        {pop3SaslXOAuth2, "> AUTH XOAUTH2 **** (user=small^Aauth=Bearer ****^A^A)"},
        {pop3SaslOAuthBearer, "> AUTH OAUTHBEARER **** (n,a=small,^Aauth=Bearer ****^A^A)"},
        // The strongest that Dovecot offers without TLS; with a token, the token's.
        {pop3Automatic, "> AUTH SCRAM-SHA-256 ", false},
        {pop3Automatic, "> AUTH OAUTHBEARER ****"},
    };
    for (const Case& c : cases) {
        transcript.clear();
        listed = 0;
        client->SetMsgNum(0);
        client->SetToken(c.token ? Pop3Token(kPop3Small) : "");
        client->SetLogInMethod(c.method);
        EXPECT_TRUE(client->List()) << Pop3LogInMethodText(c.method) << ": " << client->LastResponse();
        EXPECT_EQ(listed, kPop3Small.messages) << Pop3LogInMethodText(c.method);
        EXPECT_FALSE(LineFrom(c.command).empty()) << c.command;
        EXPECT_TRUE(client->Quit());
    }
}

TEST_F(Pop3AuthDovecotTest, AWrongPasswordOrTokenFailsWithTheServersReplyAndItsCode)
{
    struct Case {
        TPop3LogInMethod method;
        String passWord;
        String token;
    };
    const Case cases[] = {
        {pop3SaslScramSha256, "not-the-password", ""},
        {pop3SaslCramMd5, "not-the-password", ""},
        {pop3SaslPlain, "not-the-password", ""},
        {pop3SaslXOAuth2, "", "not-the-token"},
        {pop3SaslOAuthBearer, "", "not-the-token"},
    };
    for (const Case& c : cases) {
        transcript.clear();
        client->SetLogInMethod(c.method);
        client->SetPassWord(c.passWord);
        client->SetToken(c.token);
        EXPECT_FALSE(client->Stat()) << Pop3LogInMethodText(c.method);
        EXPECT_EQ(client->LastResponse(), "-ERR [AUTH] Authentication failed.");
        EXPECT_EQ(client->LastResponseCode(), "AUTH");
        EXPECT_FALSE(LineFrom("Response code [AUTH]: ").empty());
        EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
        // Dovecot's reason for a refused token: JSON, shown decoded.
        if (!c.token.empty()) {
            EXPECT_NE(LineFrom("< + ").find("({\"status\":"), String::npos) << LineFrom("< + ");
        }
        EXPECT_TRUE(client->Quit());
    }
}

}  // namespace
