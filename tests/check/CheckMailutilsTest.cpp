// TPop3Check against GNU Mailutils' pop3d over an mbox mailbox (scripts/mailutils-server), a
// server that adds headers to the messages a read-only session reads: an id header once UIDL
// has given the message one, status headers when the session ends. Run twice on a fresh mailbox
// the check finds no fault either time; the first run shows the growth for what it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "check/CheckResults.h"
#include "check/Pop3Check.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

namespace {

const char* const kUser = "mbox@local";
const char* const kPassWord = "mbox-pw";

String MailutilsPort()
{
    const char* dir = std::getenv("MAILUTILS_SERVER_DIR");
    int port = 0;
    if (std::FILE* f = std::fopen(Pop3ServerFile(dir ? dir : "", "port").c_str(), "r")) {
        if (std::fscanf(f, "%d", &port) != 1) port = 0;
        std::fclose(f);
    }
    return IntToStr(port);
}

TEST(CheckMailutils, TwoRunsFindNoFaultAndTheFirstShowsTheGrowth)
{
    TComponent owner(nullptr);
    TPop3Check* check = new TPop3Check(&owner);
    check->SetWait(new TWait(&owner));
    TPop3Account server;
    server.Host = "127.0.0.1";
    server.Port = MailutilsPort();
    ASSERT_NE(server.Port, "0") << "no pop3d: start scripts/mailutils-server and set MAILUTILS_SERVER_DIR";
    server.UserName = kUser;
    server.PassWord = TPop3Secret(kPassWord);
    check->SetAccount(server);
    check->SetTimeOut(10);
    // No STLS, and USER in plain text: what this set-up is.
    const Names plainText{Checks::StlsOffered.Name, Checks::PlainPassword.Name};

    const TCheckReport first = check->Run();
    EXPECT_EQ(NamesWith(first, TCheckVerdict::Fail), Names{});
    Names warnings = plainText;
    warnings.push_back(Checks::ReadOnlyUnchanged.Name);
    EXPECT_EQ(NamesWith(first, TCheckVerdict::Warn), warnings);
    const String growth = ResultOf(first, Checks::ReadOnlyUnchanged.Name).Detail;
    for (const char* message : {"message 1 grew by ", "message 2 grew by ", "message 3 grew by "}) {
        EXPECT_NE(growth.find(message), String::npos) << growth;
    }
    // It locks the mailbox while a session holds it.
    const TCheckResult lock = ResultOf(first, Checks::MailboxLock.Name);
    EXPECT_EQ(lock.Verdict, TCheckVerdict::Pass);
    EXPECT_EQ(lock.Detail.rfind("the second log-in was refused: -ERR [IN-USE] ", 0), 0u) << lock.Detail;
    EXPECT_EQ(ResultOf(first, Checks::RetrSizes.Name).Verdict, TCheckVerdict::Pass);
    EXPECT_EQ(ResultOf(first, Checks::DotStuffing.Name).Verdict, TCheckVerdict::Pass);

    // The headers written, nothing grows any more.
    const TCheckReport second = check->Run();
    EXPECT_EQ(NamesWith(second, TCheckVerdict::Fail), Names{});
    EXPECT_EQ(NamesWith(second, TCheckVerdict::Warn), plainText);
    EXPECT_EQ(ResultOf(second, Checks::ReadOnlyUnchanged.Name).Verdict, TCheckVerdict::Pass);

    // The password in the clear (the log-in is USER and PASS; pop3d's UIDL ids hold 32 hex
    // digits, which a digest's check would take for one).
    for (const TCheckReport* report : {&first, &second})
        for (const TCheckResult& result : report->Results) {
            EXPECT_EQ(result.Detail.find(kPassWord), String::npos) << result.Detail;
            for (const String& line : result.Evidence) EXPECT_EQ(line.find(kPassWord), String::npos) << line;
        }
}

}  // namespace
