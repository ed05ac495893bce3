// The TLS checks' verdicts from a handshake's facts made by hand: each certificate problem judged
// by its own check, whatever words its error carries.
#include <gtest/gtest.h>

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

}  // namespace
