// The TLS checks' verdicts from a handshake's facts made by hand: each certificate problem judged
// by its own check, whatever words its error carries; STLS's posture from what was seen.
#include <gtest/gtest.h>

#include "check/StlsVerdicts.h"
#include "check/TlsVerdicts.h"

void PrintTo(TCheckVerdict verdict, std::ostream* out)
{
    *out << CheckVerdictText(verdict);
}

namespace {

TTlsFacts GoodFacts()
{
    TTlsFacts tls;
    tls.Established = true;
    tls.Protocol = "TLS 1.2";
    tls.Cipher = "AES 256, ECDHE";
    tls.ChainComplete = true;
    tls.DaysToExpiry = 400;
    tls.KeyBits = 2048;
    tls.KeyAlgorithm = "RSA";
    tls.SignatureAlgorithm = "sha256RSA";
    tls.Subject = "mail.example.org";
    tls.Issuer = "Example CA";
    tls.Fingerprint = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";
    return tls;
}

TEST(TlsVerdicts, EachCertificateProblemByItsValueWhateverTheErrorSays)
{
    using TProblem = TCertificateProblem;
    const TCheckVerdict P = TCheckVerdict::Pass, F = TCheckVerdict::Fail;
    struct TCase {
        TProblem problem;
        int days;
        TCheckVerdict name, chain, expiry;
    };
    const TCase cases[] = {
        {TProblem::None, 400, P, P, P},
        {TProblem::NotForName, 400, F, P, P},
        {TProblem::Expired, -3, P, P, F},
        {TProblem::NotYetValid, 400, P, F, P},
        {TProblem::Untrusted, 400, P, F, P},
        {TProblem::Revoked, 400, P, F, P},
        {TProblem::Other, 400, P, F, P},
    };
    // Texts that name every problem but the one there is, and texts that name none.
    const char* const errors[] = {"the certificate is not for the name, and it expired",
                                  "Zertifikat abgelehnt", "refused (0x800B0109)"};
    for (const TCase& c : cases) {
        for (const char* error : errors) {
            SCOPED_TRACE(String(error) + " / problem " + IntToStr(static_cast<int>(c.problem)));
            TTlsFacts tls = GoodFacts();
            tls.CertificateProblem = c.problem;
            tls.CertificateError = c.problem == TProblem::None ? "" : error;
            tls.DaysToExpiry = c.days;
            const std::vector<TTlsVerdict> judged = JudgeTls(tls);
            ASSERT_EQ(judged.size(), 5u);
            EXPECT_EQ(judged[0].Check, &Checks::Protocol);
            EXPECT_EQ(judged[1].Check, &Checks::CertificateName);
            EXPECT_EQ(judged[1].Verdict, c.name);
            EXPECT_EQ(judged[2].Check, &Checks::Chain);
            EXPECT_EQ(judged[2].Verdict, c.chain);
            EXPECT_EQ(judged[3].Check, &Checks::Expiry);
            EXPECT_EQ(judged[3].Verdict, c.expiry);
        }
    }
}

// STLS's posture: CAPA on each side of the handshake, and the handshakes of both ports.
using Lines = std::vector<String>;

TEST(StlsVerdicts, CapaAfterStlsWarnsOfStlsAgainAndOfAPasswordLogInOnlyInPlainText)
{
    const TCheckVerdict P = TCheckVerdict::Pass, W = TCheckVerdict::Warn;
    struct TCase {
        Lines plain, tls;
        TCheckVerdict verdict;
        const char* detail;
    };
    const TCase cases[] = {
        {{"STLS", "TOP"}, {"TOP", "USER", "SASL PLAIN LOGIN"}, P, "TLS adds USER, SASL PLAIN LOGIN"},
        {{"STLS", "USER", "SASL PLAIN"}, {"USER", "SASL PLAIN LOGIN"}, P, "TLS adds SASL LOGIN"},
        {{"STLS", "TOP"}, {"TOP"}, P, "TLS adds nothing"},
        {{"STLS"}, {"USER", "STLS"}, W, "STLS listed again after TLS; TLS adds USER"},
        {{"STLS", "USER", "SASL PLAIN CRAM-MD5"}, {"SASL CRAM-MD5"}, W,
         "a password log-in offered only before TLS: USER, PLAIN; TLS adds nothing"},
        {{"STLS", "SASL LOGIN"}, {"stls", "SASL SCRAM-SHA-256"}, W,
         "STLS listed again after TLS; a password log-in offered only before TLS: LOGIN; TLS adds SASL SCRAM-SHA-256"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.detail);
        const TTlsVerdict judged = JudgeCapaAfterStls(c.plain, c.tls);
        EXPECT_EQ(judged.Check, &Checks::CapaAfterStls);
        EXPECT_EQ(judged.Verdict, c.verdict);
        EXPECT_EQ(judged.Detail, c.detail);
    }
}

TEST(StlsVerdicts, BothCapaListsSideBySide)
{
    EXPECT_EQ(CapabilitiesSideBySide({"STLS", "TOP", "SASL CRAM-MD5"}, {"TOP", "USER", "SASL CRAM-MD5 PLAIN"}),
              (Lines{
                  "before TLS    | after TLS",
                  "STLS          | -",
                  "TOP           | TOP",
                  "SASL CRAM-MD5 | SASL CRAM-MD5 PLAIN",
                  "-             | USER",
              }));
    // A long line widens the column only so far; a long listing shows its first rows.
    Lines many{"X-" + String(500, 'L')};
    for (int i = 0; i < 100; ++i) many.push_back("X-" + IntToStr(i));
    const Lines rows = CapabilitiesSideBySide(many, {});
    ASSERT_EQ(rows.size(), 42u);
    EXPECT_EQ(rows[0], "before TLS" + String(30, ' ') + " | after TLS");
    EXPECT_EQ(rows[2], "X-0" + String(37, ' ') + " | -");
    EXPECT_EQ(rows.back(), "... 61 more capabilities");
}

TEST(StlsVerdicts, PortsAlikeShowEachDifferenceWithBothSides)
{
    struct TCase {
        void (*change)(TTlsFacts&);
        TCheckVerdict verdict;
        const char* detail;
    };
    const TCase cases[] = {
        {[](TTlsFacts&) {}, TCheckVerdict::Pass, "the same certificate, TLS 1.2, AES 256, ECDHE on 110 and 995"},
        {[](TTlsFacts& t) { t.Fingerprint = "01:02:03:04:05:06:07:08:09"; }, TCheckVerdict::Warn,
         "certificate AB:CD:EF:01:23:45:67:89... on 110, 01:02:03:04:05:06:07:08... on 995"},
        {[](TTlsFacts& t) { t.ChainComplete = false; }, TCheckVerdict::Warn,
         "chain Example CA on 110, Example CA (incomplete) on 995"},
        {[](TTlsFacts& t) { t.Protocol = "TLS 1.0"; }, TCheckVerdict::Warn, "protocol TLS 1.2 on 110, TLS 1.0 on 995"},
        {[](TTlsFacts& t) { t.Cipher = "AES 128, RSA"; }, TCheckVerdict::Warn,
         "cipher AES 256, ECDHE on 110, AES 128, RSA on 995"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.detail);
        TPortTls pop3s{"995", GoodFacts()};
        c.change(pop3s.Tls);
        const TTlsVerdict judged = JudgePortsAlike({"110", GoodFacts()}, pop3s);
        EXPECT_EQ(judged.Check, &Checks::PortsAlike);
        EXPECT_EQ(judged.Verdict, c.verdict);
        EXPECT_EQ(judged.Detail, c.detail);
    }
}

}  // namespace
