// The rule that turns the window's fields and its settings into a session, as a table of cases:
// no window and no server.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <fstream>

#include "app/FieldsSession.h"
#include "pop3/Pop3Account.h"

namespace {

// A settings value as the file would give it: mail.example named, with its own log-in and trust.
TSettings SomeSettings()
{
    TSettings settings;
    settings.LogIn = pop3Apop;
    THostOptions& mail = settings.Hosts["mail.example"];
    mail.StartTls = true;
    mail.CAFile = "C:\\certs\\ca.pem";
    mail.TrustedCertificate = "AB:CD";
    mail.LogIn = pop3SaslPlain;
    mail.InitialResponse = pop3InitialResponseNever;
    mail.AuthorizationId = "demo";
    return settings;
}

TEST(FieldsSession, TheServerFieldAndTheHostsSettingsMakeTheAccount)
{
    struct TCase {
        const char* typed;
        const char* host;
        const char* port;
        TPop3Security security;
        const char* caFile;  // the session's; the check's is always the host's
        const char* trusted;
        TPop3LogInMethod method;
        TPop3InitialResponse initial;
        const char* authzid;
    };
    const TCase cases[] = {
        {"pop3s://mail.example:1995", "mail.example", "1995", pop3Tls, "C:\\certs\\ca.pem", "AB:CD", pop3SaslPlain,
         pop3InitialResponseNever, "demo"},
        {"pop3://MAIL.example", "MAIL.example", "pop3", pop3StartTls, "C:\\certs\\ca.pem", "AB:CD", pop3SaslPlain,
         pop3InitialResponseNever, "demo"},
        // Typed bare: plain text on the stored service, whatever the settings say of trust.
        {"mail.example", "mail.example", "110", pop3Plain, "", "", pop3SaslPlain, pop3InitialResponseNever, "demo"},
        {"pop3://other.example", "other.example", "pop3", pop3Plain, "", "", pop3Apop, pop3InitialResponseIfFits, ""},
        {"pop3s://[::1]", "::1", "995", pop3Tls, "", "", pop3Apop, pop3InitialResponseIfFits, ""},
        {"", "", "110", pop3Plain, "", "", pop3Apop, pop3InitialResponseIfFits, ""},
    };
    const TSettings settings = SomeSettings();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const TFieldsSession session = SessionOf({c.typed, "zorbak", "pw"}, settings, "110");
        const TPop3Account& account = session.Account;
        EXPECT_EQ(account.Host, c.host);
        EXPECT_EQ(account.Port, c.port);
        EXPECT_EQ(account.Security, c.security);
        EXPECT_EQ(account.CAFile, c.caFile);
        EXPECT_EQ(account.TrustedCertificate, c.trusted);
        EXPECT_EQ(account.UserName, "zorbak");
        EXPECT_EQ(account.LogInMethod, c.method);
        EXPECT_EQ(account.InitialResponse, c.initial);
        EXPECT_EQ(account.AuthorizationId, c.authzid);
        EXPECT_EQ(session.CheckCAFile, settings.OptionsFor(c.host).CAFile);
        EXPECT_EQ(session.UnreadableTokenFile, "");
    }
}

// Which secret the typed text becomes, and where the token comes from.
TEST(FieldsSession, TheTokenComesFromTheHostsFileOrTheTypedText)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const String readable = String(folder) + "varnel-session-token.txt";
    const String missing = String(folder) + "varnel-session-no-such-token.txt";
    std::ofstream(readable) << "  file-token \r\nsecond line\r\n";
    DeleteFileA(missing.c_str());
    struct TCase {
        TPop3LogInMethod method;
        String tokenFile;
        const char* password;
        const char* token;
        bool unreadable;
    };
    const TCase cases[] = {
        {pop3UserPass, "", "typed", "", false},
        {pop3SaslScramSha256, "", "typed", "", false},
        {pop3SaslXOAuth2, "", "", "typed", false},
        {pop3SaslOAuthBearer, "", "", "typed", false},
        {pop3UserPass, readable, "typed", "file-token", false},
        {pop3SaslXOAuth2, readable, "typed", "file-token", false},
        // Named but unreadable: no token at all, never the typed password in its place.
        {pop3SaslOAuthBearer, missing, "typed", "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Pop3LogInMethodText(c.method) + " " + c.tokenFile);
        TSettings settings;
        settings.Hosts["mail.example"].LogIn = c.method;
        settings.Hosts["mail.example"].TokenFile = c.tokenFile;
        const TFieldsSession session = SessionOf({"mail.example", "zorbak", "typed"}, settings, "pop3");
        EXPECT_EQ(session.Account.PassWord.Reveal(), c.password);
        EXPECT_EQ(session.Account.Token.Reveal(), c.token);
        EXPECT_EQ(session.UnreadableTokenFile, c.unreadable ? c.tokenFile : "");
    }
    DeleteFileA(readable.c_str());
}

// A host whose settings name an OAuth provider logs in by a token method with the token kept
// for the user at the host (looked up, and refreshed, as the log-in starts); the typed secret is
// then the password. The provider comes from the host's keys over its preset's.
TEST(FieldsSession, AHostWithAProviderTakesTheKeptToken)
{
    struct TCase {
        TPop3LogInMethod method;
        const char* preset;
        const char* clientId;
        const char* tokenFile;
        bool kept;
        const char* tokenEndpoint;
        const char* scope;
    };
    const TCase cases[] = {
        {pop3SaslXOAuth2, "", "app", "", true, "", "pop3"},
        {pop3SaslOAuthBearer, "Google", "app", "", true, "https://oauth2.googleapis.com/token", "pop3"},
        {pop3SaslXOAuth2, "microsoft", "app", "", true, "https://login.microsoftonline.com/common/oauth2/v2.0/token", "pop3"},
        // No client ID: no provider; a token file: the file's token; a password method: no token.
        {pop3SaslXOAuth2, "Google", "", "", false, "", ""},
        {pop3SaslXOAuth2, "", "app", "C:\\no-such-token.txt", false, "", ""},
        {pop3SaslScramSha256, "", "app", "", false, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Pop3LogInMethodText(c.method) + " " + c.preset + " " + c.clientId + " " + c.tokenFile);
        TSettings settings;
        THostOptions& host = settings.Hosts["mail.example"];
        host.LogIn = c.method;
        host.TokenFile = c.tokenFile;
        host.OAuthPreset = c.preset;
        host.OAuth.Issuer = String(c.preset).empty() ? "https://id.example" : "";
        host.OAuth.ClientId = c.clientId;
        host.OAuth.Scope = "pop3";
        const TFieldsSession session = SessionOf({"pop3s://mail.example", "zorbak", "typed"}, settings, "pop3");
        ASSERT_EQ(session.KeptToken.has_value(), c.kept);
        if (!c.kept) continue;
        EXPECT_TRUE(session.Account.Token.Empty());
        EXPECT_EQ(session.Account.PassWord.Reveal(), "typed");
        EXPECT_EQ(session.KeptToken->ClientId, "app");
        EXPECT_EQ(session.KeptToken->TokenEndpoint, c.tokenEndpoint);
        EXPECT_EQ(session.KeptToken->Scope, c.scope);
    }
}

// The open session is the fields' when it goes to the same server and mailbox; the secret
// typed does not make another session.
TEST(FieldsSession, TheOpenSessionIsTheFieldsWhenServerAndMailboxAgree)
{
    TPop3Account open;
    open.Host = "mail.example";
    open.Port = "995";
    open.Security = pop3Tls;
    open.UserName = "zorbak";
    open.PassWord = TPop3Secret("old");
    struct TCase {
        const char* what;
        void (*change)(TPop3Account&);
        bool same;
    };
    const TCase cases[] = {
        {"nothing", [](TPop3Account&) {}, true},
        {"the password", [](TPop3Account& a) { a.PassWord = TPop3Secret("new"); }, true},
        {"the log-in method", [](TPop3Account& a) { a.LogInMethod = pop3Apop; }, true},
        {"the host", [](TPop3Account& a) { a.Host = "other.example"; }, false},
        {"the port", [](TPop3Account& a) { a.Port = "1995"; }, false},
        {"the protection", [](TPop3Account& a) { a.Security = pop3StartTls; }, false},
        {"the user", [](TPop3Account& a) { a.UserName = "alice"; }, false},
        {"the identity acted as", [](TPop3Account& a) { a.AuthorizationId = "demo"; }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPop3Account wanted = open;
        c.change(wanted);
        EXPECT_EQ(IsSessionOf(open, wanted), c.same);
    }
}

TEST(FieldsSession, ASessionIsDescribedWithoutItsSecrets)
{
    TPop3Account account;
    account.Host = "mail.example";
    account.Port = "995";
    account.Security = pop3Tls;
    account.UserName = "zorbak";
    account.PassWord = TPop3Secret("s3cret-pw");
    account.Token = TPop3Secret("s3cret-token");
    EXPECT_EQ(Describe(account), "zorbak at mail.example:995 (TLS)");
    account.AuthorizationId = "demo";
    account.Security = pop3StartTls;
    EXPECT_EQ(Describe(account), "zorbak for demo at mail.example:995 (STLS)");
    account.Security = pop3Plain;
    account.Port = "pop3";
    EXPECT_EQ(Describe(account), "zorbak for demo at mail.example:pop3 (plain text)");
}

// What a user typed goes where the method takes it; the client takes an account whole and
// gives it back the same.
TEST(Pop3Account, TheTypedSecretAndTheClientsCopy)
{
    TPop3Account account;
    account.TakeTyped("pw");
    EXPECT_EQ(account.PassWord.Reveal(), "pw");
    EXPECT_TRUE(account.Token.Empty());
    account = TPop3Account();
    account.LogInMethod = pop3SaslOAuthBearer;
    account.TakeTyped("tok");
    EXPECT_TRUE(account.PassWord.Empty());
    EXPECT_EQ(account.Token.Reveal(), "tok");

    account.Host = "mail.example";
    account.Port = "1995";
    account.Security = pop3Tls;
    account.CAFile = "C:\\ca.pem";
    account.TrustedCertificate = "AB:CD";
    account.UserName = "master";
    account.InitialResponse = pop3InitialResponseAlways;
    account.AuthorizationId = "demo";
    account.PassWord = TPop3Secret("pw");
    TPop3Client client(nullptr);
    client.SetAccount(account);
    EXPECT_EQ(client.Host(), "mail.example");
    EXPECT_EQ(client.AuthorizationId(), "demo");
    EXPECT_EQ(client.PassWord(), "pw");
    EXPECT_EQ(client.Token(), "tok");
    const TPop3Account back = client.Account();
    EXPECT_EQ(back.Host, account.Host);
    EXPECT_EQ(back.Port, account.Port);
    EXPECT_EQ(back.Security, account.Security);
    EXPECT_EQ(back.CAFile, account.CAFile);
    EXPECT_EQ(back.TrustedCertificate, account.TrustedCertificate);
    EXPECT_EQ(back.UserName, account.UserName);
    EXPECT_EQ(back.LogInMethod, account.LogInMethod);
    EXPECT_EQ(back.InitialResponse, account.InitialResponse);
    EXPECT_EQ(back.AuthorizationId, account.AuthorizationId);
    EXPECT_EQ(back.PassWord, account.PassWord);
    EXPECT_EQ(back.Token, account.Token);
}

TEST(Pop3LogInMethod, EachMethodIsFoundByItsNameInAnyCase)
{
    for (int m = 0; m <= pop3Automatic; ++m) {
        const auto method = static_cast<TPop3LogInMethod>(m);
        TPop3LogInMethod found = pop3Automatic;
        String lower = Pop3LogInMethodText(method);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const String& name : {Pop3LogInMethodText(method), lower}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(Pop3LogInMethodByName(name, found));
            EXPECT_EQ(found, method);
        }
    }
    TPop3LogInMethod found = pop3Apop;
    ASSERT_TRUE(Pop3LogInMethodByName("user", found));
    EXPECT_EQ(found, pop3UserPass);
    for (const char* none : {"", "GSSAPI", "USER/PAS", " PLAIN"}) {
        found = pop3Apop;
        EXPECT_FALSE(Pop3LogInMethodByName(none, found)) << none;
        EXPECT_EQ(found, pop3Apop) << none;
    }
}

}  // namespace
