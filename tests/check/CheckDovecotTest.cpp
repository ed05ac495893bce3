// TPop3Check against Dovecot in plain text, with STLS and as pop3s: every check passes but the
// warnings each way of connecting is known for, and the mailbox is as it was, file for file.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "check/CheckResults.h"
#include "check/Pop3Check.h"
#include "classlib/Published.h"
#include "pop3/SecretCheck.h"
#include "support/Pop3Server.h"
#include "wait/Wait.h"

namespace {

// Each file of the account's Maildir folders by name, with its contents.
std::map<std::string, std::string> MaildirFiles(const Pop3Account& account)
{
    const char* dir = std::getenv("POP3_SERVER_DIR");
    std::map<std::string, std::string> files;
    for (const char* sub : {"cur", "new"}) {
        const std::string folder =
            Pop3ServerFile(dir ? dir : "", (std::string("mail\\") + account.user + "\\" + sub).c_str());
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            std::ifstream file(folder + "\\" + found.cFileName, std::ios::binary);
            std::stringstream all;
            all << file.rdbuf();
            files[std::string(sub) + "/" + found.cFileName] = all.str();
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return files;
}

// A check of the account on the fixture's port, owned by owner, named as the certificate names it.
TPop3Check* DovecotCheck(TComponent& owner, const Pop3Account& account, int port, TPop3Security security)
{
    TPop3Check* check = new TPop3Check(&owner);
    check->SetWait(new TWait(&owner));
    TPop3Account server;
    server.Host = "localhost";
    server.Port = IntToStr(port);
    server.Security = security;
    server.CAFile = Pop3ServerFile(std::getenv("POP3_SERVER_DIR"), "pki\\ca.pem");
    server.UserName = account.user;
    server.PassWord = TPop3Secret(account.pass);
    server.Token = TPop3Secret(Pop3Token(account));
    check->SetAccount(server);
    check->SetTimeOut(10);
    return check;
}

TEST(CheckDovecot, EveryCheckPassesButTheKnownWarningsAndTheMailboxStaysAsItWas)
{
    struct Way {
        TPop3Security Security;
        Names Warnings;
    };
    // In plain text and before STLS Dovecot offers USER and PLAIN, as its test set-up allows.
    const Way ways[] = {
        {pop3Plain, {Checks::PlainPassword.Name}},
        {pop3StartTls, {Checks::PlainPassword.Name}},
        {pop3Tls, {}},
    };
    const Pop3Account& account = kPop3Dots;
    const std::map<std::string, std::string> before = MaildirFiles(account);
    ASSERT_EQ(before.size(), static_cast<size_t>(account.messages));
    for (const Way& way : ways) {
        SCOPED_TRACE(*Pop3SecurityNames.NameOf(way.Security));
        std::string why;
        const int port = Pop3ServerPort(&why, way.Security == pop3Tls);
        ASSERT_NE(port, 0) << why;
        // The other port of the two, whose TLS is compared with this one's.
        const int other = Pop3ServerPort(&why, way.Security != pop3Tls);
        ASSERT_NE(other, 0) << why;
        TComponent owner(nullptr);
        TPop3Check* check = DovecotCheck(owner, account, port, way.Security);
        check->SetOtherPort(IntToStr(other));
        const TCheckReport report = check->Run();

        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), way.Warnings);
        // STLS's posture (with STLS) and both ports alike (each way), as Dovecot keeps them.
        for (const TCheckResult& result : report.Results) {
            const bool stls = result.Name == Checks::StlsInjection.Name || result.Name == Checks::CapaAfterStls.Name;
            const bool ports = result.Name == Checks::PortsAlike.Name || result.Name == Checks::Pop3sReachable.Name;
            if (ports || (stls && way.Security != pop3Tls)) {
                EXPECT_EQ(result.Verdict, TCheckVerdict::Pass) << result.Name << ": " << result.Detail;
            }
        }
        // Its TLS is of today's versions only (each way reaches TLS: STLS is offered in plain
        // text); it locks no mailbox, and a second session sees the same one.
        for (const TCheckDef* passes : {&Checks::OldTls10, &Checks::OldTls11, &Checks::MailboxLock})
            EXPECT_EQ(ResultOf(report, passes->Name).Verdict, TCheckVerdict::Pass) << ResultOf(report, passes->Name).Detail;
        for (const TCheckResult& result : report.Results) {
            // A warning shows what it rests on.
            EXPECT_TRUE(result.Verdict != TCheckVerdict::Warn || !result.Evidence.empty()) << result.Name;
            EXPECT_FALSE(ShowsSecret(result.Detail, {account.pass, Pop3Token(account)})) << result.Detail;
            for (const String& line : result.Evidence)
                EXPECT_FALSE(ShowsSecret(line, {account.pass, Pop3Token(account)})) << line;
        }
        // Dovecot offers neither UTF8 nor LANG: their checks are skipped as absent.
        for (const TCheckResult& result : report.Results)
            for (const TCheckDef* absent : {&Checks::Utf8Answered, &Checks::Utf8UserName, &Checks::LangListing,
                                            &Checks::LangTakesEffect})
                if (result.Name == absent->Name) {
                    EXPECT_EQ(CheckVerdictText(result.Verdict) + " " + result.Detail, "SKIP not listed") << result.Name;
                }
        EXPECT_EQ(MaildirFiles(account), before);
    }
}

// The quick profile over pop3:// upgrades its one session with STLS: the certificate's checks,
// its days and the handshake's time come from that session. Plain text only when asked for.
TEST(CheckDovecot, TheQuickProfileOverPop3TakesStlsUnlessPlainTextIsAskedFor)
{
    struct Way {
        bool PlainText;
        TCheckVerdict Stls;
        bool Tls;
    };
    const Pop3Account& account = kPop3Dots;
    std::string why;
    const int port = Pop3ServerPort(&why, false);
    ASSERT_NE(port, 0) << why;
    for (const Way& way : {Way{false, TCheckVerdict::Pass, true}, Way{true, TCheckVerdict::Skip, false}}) {
        SCOPED_TRACE(way.PlainText ? "plain text asked for" : "STLS");
        TComponent owner(nullptr);
        TPop3Check* check = DovecotCheck(owner, account, port, pop3Plain);
        check->SetProfile(TCheckProfile::Quick);
        check->SetPlainText(way.PlainText);
        const TCheckReport report = check->Run();

        EXPECT_EQ(NamesWith(report, TCheckVerdict::Fail), Names{});
        EXPECT_EQ(NamesWith(report, TCheckVerdict::Warn), Names{});
        const auto stls = std::find_if(report.Results.begin(), report.Results.end(), [](const TCheckResult& r) {
            return r.Name == Checks::StlsOffered.Name;
        });
        ASSERT_NE(stls, report.Results.end());
        EXPECT_EQ(stls->Verdict, way.Stls) << stls->Detail;
        EXPECT_EQ(report.Tls, way.Tls);
        EXPECT_EQ(report.Phases.Tls >= 0, way.Tls);
        EXPECT_EQ(report.CertificateDays > 0, way.Tls);
        EXPECT_GE(report.Phases.Stat, 0);
        EXPECT_EQ(report.ExitCode(), 0);
    }
}

}  // namespace
