// The verdicts of the TLS checks from what a handshake gave, values only: what is wrong with the
// certificate is read from its problem, never from an error's wording.
#pragma once

#include <vector>

#include "check/CheckCatalog.h"
#include "check/CheckReport.h"
#include "net/TlsFacts.h"

struct TTlsVerdict {
    const TCheckDef* Check;
    TCheckVerdict Verdict;
    String Detail;
};

// Protocol, CertificateName, Chain, Expiry and KeyAndSignature, in that order, for an
// established session; the expiry judged by the thresholds' days.
std::vector<TTlsVerdict> JudgeTls(const TTlsFacts& Tls, const TCheckThresholds& Thresholds = {});
