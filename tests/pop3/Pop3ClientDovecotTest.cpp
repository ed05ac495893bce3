// TPop3Client against a real server: the loopback Dovecot that the test scripts start.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pop3/Pop3Cli.h"
#include "pop3/Pop3Text.h"
#include "pop3/SecretCheck.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

namespace {

class Pop3DovecotTest : public testing::Test {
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
        client->OnDisplay = TPop3Display::Of(display);
        client->OnListLine = TNotifyEvent::Of(listLine);
        client->OnMessageLine = TNotifyEvent::Of(messageLine);
        Use(kPop3Small);
    }

    void TearDown() override
    {
        for (const String& line : transcript)
            EXPECT_FALSE(ShowsSecret(line, {client->PassWord(), client->Token()})) << line;
    }

    void Use(const Pop3Account& account)
    {
        client->SetUserName(account.user);
        client->SetPassWord(account.pass);
        client->SetToken(Pop3Token(account));
    }

    // The transcript of a log-in that a command ran by itself, followed by the command's echo.
    std::vector<String> LogInThen(const String& command)
    {
        return {"Connected with POP3 server", transcript.at(1), "> USER " + client->UserName(), "< +OK",
                "> PASS ****", "< +OK Logged in.", "> " + command};
    }
    // The octets account, in use, and its message as its Maildir file holds it.
    std::string OctetsMessage()
    {
        std::string why;
        const std::string file = Pop3MaildirMessage(kPop3Octets, 1, &why);
        EXPECT_NE(file, "") << why;
        Use(kPop3Octets);
        return file;
    }
    std::vector<String> Head(size_t n) const
    {
        return std::vector<String>(transcript.begin(), transcript.begin() + std::min(n, transcript.size()));
    }

    TComponent owner{nullptr};
    TWait* wait = nullptr;
    TPop3Client* client = nullptr;
    std::vector<String> transcript;
    std::vector<String> lines;
    std::vector<std::pair<int32_t, int32_t>> listing;

    std::function<void(TObject*, const String&)> display = [this](TObject*, const String& msg) {
        transcript.push_back(msg);
    };
    std::function<void(TObject*)> listLine = [this](TObject*) {
        listing.emplace_back(client->MsgNum(), client->MsgSize());
    };
    std::function<void(TObject*)> messageLine = [this](TObject*) { lines.push_back(client->LastResponse()); };
};

TEST_F(Pop3DovecotTest, LogsInStepByStep)
{
    EXPECT_TRUE(client->Connect());
    EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
    EXPECT_TRUE(client->User());
    EXPECT_EQ(client->ProtocolState(), pop3WaitingPass);
    EXPECT_TRUE(client->Pass());
    EXPECT_EQ(client->ProtocolState(), pop3Transaction);
    EXPECT_EQ(transcript.at(1).substr(0, 5), "< +OK");
    std::vector<String> logIn = LogInThen("QUIT");
    logIn.pop_back();
    EXPECT_EQ(transcript, logIn);
    EXPECT_TRUE(client->Quit());
    EXPECT_EQ(client->ProtocolState(), pop3Disconnected);
}

TEST_F(Pop3DovecotTest, ListsAllMessagesAndOne)
{
    EXPECT_TRUE(client->List());  // logs in by itself
    EXPECT_EQ(Head(7), LogInThen("LIST"));
    ASSERT_EQ(listing.size(), static_cast<size_t>(kPop3Small.messages));
    for (size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(listing[i].first, static_cast<int32_t>(i + 1));
        EXPECT_GT(listing[i].second, 0);
    }

    client->SetMsgNum(2);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(client->MsgNum(), 2);
    EXPECT_EQ(client->MsgSize(), listing[1].second);
    EXPECT_EQ(listing.size(), static_cast<size_t>(kPop3Small.messages));  // no listing events
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, TopWithZeroAndThreeLines)
{
    // Five header lines and the blank line before the body, then the body lines asked for.
    struct Case {
        int32_t lines;
        std::vector<String> body;
    };
    const Case cases[] = {
        {0, {}},
        {3, {"This is small message 2.", "It has a few lines.", ""}},
    };
    for (const Case& c : cases) {
        lines.clear();
        transcript.clear();
        client->SetMsgNum(2);
        client->SetMsgLines(c.lines);
        EXPECT_TRUE(client->Top());
        EXPECT_EQ(Head(7), LogInThen("TOP 2 " + IntToStr(c.lines)));
        ASSERT_EQ(lines.size(), 6 + c.body.size());
        EXPECT_EQ(lines[2], "Subject: Small message 2");
        EXPECT_EQ(lines[5], "");
        EXPECT_EQ(std::vector<String>(lines.begin() + 6, lines.end()), c.body);
        EXPECT_TRUE(client->Quit());
    }
}

TEST_F(Pop3DovecotTest, DotStuffedAndLongLinesComeBackAsSent)
{
    Use(kPop3Dots);
    client->SetMsgNum(1);
    client->SetMsgLines(100);
    EXPECT_TRUE(client->Top());
    EXPECT_EQ(std::vector<String>(lines.begin() + 6, lines.end()),
              (std::vector<String>{"Before the dots.", ".", "..", ".x", "...", ". space after a dot", "After the dots."}));

    // The 300-character line comes in two pieces: the socket's line limit is 254.
    lines.clear();
    client->SetMsgNum(2);
    EXPECT_TRUE(client->Top());
    const String longLine = [] {
        String s;
        for (int i = 0; i < 30; ++i) s += "0123456789";
        return s;
    }();
    EXPECT_EQ(std::vector<String>(lines.begin() + 6, lines.end()),
              (std::vector<String>{"Next comes the long line:", longLine.substr(0, 254), longLine.substr(254), "Done."}));
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, DeletedMessageIsGoneAfterQuit)
{
    Use(kPop3Dele);
    ASSERT_TRUE(client->List());
    const size_t before = listing.size();
    ASSERT_GT(before, 0u);
    ASSERT_TRUE(client->Quit());

    transcript.clear();
    client->SetMsgNum(1);
    EXPECT_TRUE(client->Dele());  // logs in by itself
    EXPECT_EQ(Head(7), LogInThen("DELE 1"));
    EXPECT_EQ(transcript.back().substr(0, 5), "< +OK");
    EXPECT_TRUE(client->Quit());

    listing.clear();
    client->SetMsgNum(0);
    EXPECT_TRUE(client->List());
    EXPECT_EQ(listing.size(), before - 1);
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, StatCountsTheMailbox)
{
    ASSERT_TRUE(client->List());
    int32_t total = 0;
    for (const auto& entry : listing) total += entry.second;
    EXPECT_TRUE(client->Stat());
    EXPECT_EQ(client->MsgCount(), kPop3Small.messages);
    EXPECT_EQ(client->MsgSize(), total);
    EXPECT_TRUE(client->Noop());  // and the session goes on
    EXPECT_EQ(client->ProtocolState(), pop3Transaction);
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, UidlOfAllAndOfOneAgree)
{
    std::vector<std::pair<int32_t, String>> ids;
    std::function<void(TObject*)> uidlLine = [&](TObject*) { ids.emplace_back(client->MsgNum(), client->MsgUidl()); };
    client->OnUidlLine = TNotifyEvent::Of(uidlLine);
    ASSERT_TRUE(client->Uidl());
    ASSERT_EQ(ids.size(), static_cast<size_t>(kPop3Small.messages));
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i].first, static_cast<int32_t>(i + 1));
        EXPECT_FALSE(ids[i].second.empty());
        for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i].second, ids[j].second);
    }
    client->SetMsgNum(2);
    ASSERT_TRUE(client->Uidl());
    EXPECT_EQ(client->MsgNum(), 2);
    EXPECT_EQ(client->MsgUidl(), ids[1].second);
    EXPECT_EQ(ids.size(), static_cast<size_t>(kPop3Small.messages));  // one message: no events
    EXPECT_TRUE(client->Quit());
}

// The whole of the message with the dot-stuffed lines, as its file holds it.
TEST_F(Pop3DovecotTest, RetrGivesTheWholeMessage)
{
    Use(kPop3Dots);
    client->SetMsgNum(1);
    ASSERT_TRUE(client->Retr());
    std::vector<String> expected = {"From: Fixture Sender <sender@example.com>", "To: dots@localhost",
                                    "Subject: Lines starting with dots", "Date: Tue, 14 Nov 2023 22:13:01 +0000",
                                    "Message-ID: <dots.1@pop3-fixture>", "", "Before the dots.", ".", "..", ".x",
                                    "...", ". space after a dot", "After the dots."};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(client->Quit());
}

// A message with CR LF in its file, a 1,000-character line, lines starting with ".", bare CR and
// 8-bit bytes: the octets are the file's, and as many as LIST says.
TEST_F(Pop3DovecotTest, RetrOctetsGiveTheMessageAsItsMaildirFileHoldsIt)
{
    const std::string file = OctetsMessage();
    ASSERT_NE(file, "");
    client->SetMsgNum(1);
    ASSERT_TRUE(client->List()) << client->ErrorMessage();
    String octets;
    ASSERT_TRUE(client->RetrOctets(octets)) << client->ErrorMessage();
    EXPECT_TRUE(octets == file) << octets.size() << " octets, the file " << file.size();
    EXPECT_EQ(client->MsgSize(), static_cast<int64_t>(octets.size()));
    EXPECT_EQ(transcript.back(), IntToStr(static_cast<long long>(file.size())) + " octets");
    EXPECT_TRUE(client->Quit());
}

// Dovecot answers a batch in order, a "-ERR" in the middle too.
TEST_F(Pop3DovecotTest, APipelinedBatchGetsEachCommandsReply)
{
    const std::string file = OctetsMessage();
    ASSERT_NE(file, "");
    std::vector<TPop3Client::TPipelinedReply> replies;
    auto onReply = [&](TObject*, size_t index, const TPop3Client::TPipelinedReply& reply) {
        EXPECT_EQ(index, replies.size());
        replies.push_back(reply);
    };
    ASSERT_TRUE(client->Pipeline({"LIST 1", "RETR 2", "RETR 1", "TOP 1 0", "NOOP"},
                                 TPop3Client::TPipelinedReplyEvent::Of(onReply)))
        << client->ErrorMessage();
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0].Status, "+OK 1 " + IntToStr(static_cast<long long>(file.size())));
    EXPECT_FALSE(replies[1].Positive);
    EXPECT_EQ(replies[1].Status.rfind("-ERR ", 0), 0u) << replies[1].Status;
    EXPECT_TRUE(replies[2].Positive);
    EXPECT_TRUE(replies[2].Octets == file);
    EXPECT_EQ(replies[3].Octets, file.substr(0, file.find("\r\n\r\n") + 4));
    EXPECT_EQ(replies[4].Status, "+OK");
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, CapaListsWhatTheServerOffersWithoutALogIn)
{
    ASSERT_TRUE(client->Capa());
    EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
    const TStringList& capabilities = client->Capabilities();
    for (const char* capability : {"TOP", "UIDL", "USER", "STLS"})
        EXPECT_GE(capabilities.IndexOf(capability), 0) << capability;
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, ApopLogsInWithoutThePasswordOnTheWire)
{
    ASSERT_TRUE(client->Apop()) << client->ErrorMessage();
    EXPECT_EQ(client->ProtocolState(), pop3Transaction);
    ASSERT_FALSE(client->TimeStamp().empty());
    const String digest = Pop3Text::ApopDigest(client->TimeStamp(), kPop3Small.pass);
    EXPECT_EQ(transcript.at(2), "> APOP small ****");
    for (const String& line : transcript) EXPECT_EQ(line.find(digest), String::npos) << line;
    EXPECT_TRUE(client->Stat());
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, RsetUndoesADele)
{
    ASSERT_TRUE(client->List());
    const size_t before = listing.size();
    client->SetMsgNum(1);
    ASSERT_TRUE(client->Dele());
    ASSERT_TRUE(client->Rset());
    ASSERT_TRUE(client->Quit());
    listing.clear();
    client->SetMsgNum(0);
    ASSERT_TRUE(client->List());
    EXPECT_EQ(listing.size(), before);
    EXPECT_TRUE(client->Quit());
}

TEST_F(Pop3DovecotTest, WrongPassword)
{
    client->SetPassWord("not-the-password");
    EXPECT_FALSE(client->Pass());
    EXPECT_EQ(client->ProtocolState(), pop3WaitingPass);
    EXPECT_EQ(client->LastResponse(), "-ERR [AUTH] Authentication failed.");
    EXPECT_EQ(client->LastResponseCode(), "AUTH");
    // The reply, then what its response code means.
    EXPECT_EQ(transcript.back().substr(0, 22), "Response code [AUTH]: ");
    EXPECT_EQ(transcript.at(transcript.size() - 2), "< " + client->LastResponse());
    EXPECT_EQ(transcript.at(transcript.size() - 3), "> PASS ****");

    // A second try sends PASS at once, without USER (which Dovecot wants again).
    transcript.clear();
    EXPECT_FALSE(client->Pass());
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0], "> PASS ****");
    EXPECT_TRUE(client->Quit());
}

}  // namespace

// The log-in methods: Dovecot offers every SASL mechanism.
namespace {

// The first line that begins with the text, or "".
String LineFrom(const std::vector<String>& lines, const String& begin)
{
    for (const String& line : lines)
        if (line.compare(0, begin.size(), begin) == 0) return line;
    return "";
}

TEST_F(Pop3DovecotTest, EveryLogInMethodLogsInAndLists)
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
        listing.clear();
        client->SetMsgNum(0);
        client->SetToken(c.token ? Pop3Token(kPop3Small) : "");
        client->SetLogInMethod(c.method);
        EXPECT_TRUE(client->List()) << Pop3LogInMethodText(c.method) << ": " << client->LastResponse();
        EXPECT_EQ(listing.size(), static_cast<size_t>(kPop3Small.messages)) << Pop3LogInMethodText(c.method);
        EXPECT_FALSE(LineFrom(transcript, c.command).empty()) << c.command;
        EXPECT_TRUE(client->Quit());
    }
}

TEST_F(Pop3DovecotTest, AWrongPasswordOrTokenFailsWithTheServersReplyAndItsCode)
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
        EXPECT_FALSE(LineFrom(transcript, "Response code [AUTH]: ").empty());
        EXPECT_EQ(client->ProtocolState(), pop3WaitingUser);
        // Dovecot's reason for a refused token: JSON, shown decoded.
        if (!c.token.empty()) {
            EXPECT_NE(LineFrom(transcript, "< + ").find("({\"status\":"), String::npos) << LineFrom(transcript, "< + ");
        }
        EXPECT_TRUE(client->Quit());
    }
}

}  // namespace
