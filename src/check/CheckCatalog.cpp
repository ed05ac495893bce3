#include "check/CheckCatalog.h"

namespace Checks {

const TCheckDef Greeting{"Connection", "Greeting in time and positive", "RFC 1939 section 4"};
const TCheckDef TimeStamp{"Connection", "Time stamp in the greeting (APOP possible)", "RFC 1939 section 7"};
const TCheckDef LogIn{"Connection", "Log-in with the given credentials", "RFC 1939 section 4"};

const TCheckDef StlsOffered{"TLS", "STLS offered before log-in, and working", "RFC 2595 section 4"};
const TCheckDef Pop3sReachable{"TLS", "pop3s reachable", "RFC 8314 section 3.3"};
const TCheckDef PlainPassword{"TLS", "No password log-in offered in plain text", "RFC 8314 section 4.1"};
const TCheckDef Protocol{"TLS", "Protocol and cipher", "RFC 8314 section 4.1"};
const TCheckDef OldTls10{"TLS", "TLS 1.0 refused", "RFC 8996 section 4"};
const TCheckDef OldTls11{"TLS", "TLS 1.1 refused", "RFC 8996 section 5"};
const TCheckDef CertificateName{"TLS", "Certificate for the name", "RFC 2595 section 2.4"};
const TCheckDef Chain{"TLS", "Certificate chain complete", "RFC 8314 section 4.3"};
const TCheckDef Expiry{"TLS", "Days to the certificate's expiry", "RFC 8314 section 4.3"};
const TCheckDef KeyAndSignature{"TLS", "Key size and signature algorithm", "RFC 8314 section 4.3"};
// The published class of CVE-2011-0411: plain text that came with STLS taken as protected.
const TCheckDef StlsInjection{"TLS", "Plain text sent with STLS not answered inside TLS", "RFC 7457 section 2.2"};
const TCheckDef CapaAfterStls{"TLS", "CAPA after STLS: no STLS again, no password log-in only before TLS",
                              "RFC 2595 section 4"};
const TCheckDef PortsAlike{"TLS", "STLS port and pop3s port alike: certificate, protocol and cipher",
                           "RFC 8314 section 3.3"};

const TCheckDef CapaWellFormed{"CAPA", "CAPA well formed", "RFC 2449 section 5"};
const TCheckDef TopClaim{"CAPA", "TOP as CAPA claims", "RFC 2449 section 6.1"};
const TCheckDef UserClaim{"CAPA", "USER log-in as CAPA claims", "RFC 2449 section 6.2"};
const TCheckDef SaslClaim{"CAPA", "SASL log-in as CAPA claims", "RFC 5034 section 4"};
const TCheckDef RespCodes{"CAPA", "RESP-CODES on failures", "RFC 2449 section 6.4"};
const TCheckDef LoginDelay{"CAPA", "LOGIN-DELAY", "RFC 2449 section 6.5"};
const TCheckDef Pipelining{"CAPA", "PIPELINING answered in order", "RFC 2449 section 6.6"};
const TCheckDef Expire{"CAPA", "EXPIRE", "RFC 2449 section 6.7"};
const TCheckDef UidlClaim{"CAPA", "UIDL as CAPA claims", "RFC 2449 section 6.8"};
const TCheckDef Utf8Answered{"CAPA", "UTF8 answered +OK", "RFC 6856 section 2"};
const TCheckDef Utf8UserName{"CAPA", "A user name in UTF-8 accepted after UTF8", "RFC 6856 section 2"};
const TCheckDef LangListing{"CAPA", "LANG's listing well formed", "RFC 6856 section 3"};
const TCheckDef LangTakesEffect{"CAPA", "A language chosen by LANG on the next -ERR", "RFC 6856 section 3"};

const TCheckDef StatAnswered{"Mailbox", "STAT answered", "RFC 1939 section 5"};
const TCheckDef StatAgrees{"Mailbox", "STAT agrees with the listing's count and sum", "RFC 1939 section 5"};
const TCheckDef ListAgrees{"Mailbox", "LIST n agrees with the listing", "RFC 1939 section 5"};
const TCheckDef UidlUnique{"Mailbox", "UIDL ids unique", "RFC 1939 section 7"};
const TCheckDef UidlWellFormed{"Mailbox", "UIDL ids 1 to 70 characters from 0x21 to 0x7E", "RFC 1939 section 7"};
const TCheckDef UidlSecondSession{"Mailbox", "UIDL ids the same in a second session", "RFC 1939 section 7"};
const TCheckDef MailboxLock{"Mailbox", "A second session while the first holds the mailbox", "RFC 1939 section 8"};
const TCheckDef TopHeaderOnly{"Mailbox", "TOP n 0 gives the header and nothing of the body", "RFC 1939 section 7"};
const TCheckDef RetrSizes{"Mailbox", "RETR size in octets equals the listed size", "RFC 1939 section 5"};
const TCheckDef DotStuffing{"Mailbox", "Dot-stuffing well formed", "RFC 1939 section 3"};
const TCheckDef LongLines{"Mailbox", "No line over 1000 octets", "RFC 5322 section 2.1.1"};
const TCheckDef ReadOnlyUnchanged{"Mailbox", "A read-only session leaves the messages as they were", "RFC 1939 section 6"};

const TCheckDef UnknownCommand{"Errors", "Unknown command answered -ERR", "RFC 1939 section 3"};
const TCheckDef BeforeLogIn{"Errors", "Command before log-in answered -ERR", "RFC 1939 section 4"};
const TCheckDef SecondPass{"Errors", "Second PASS answered -ERR", "RFC 1939 section 7"};
const TCheckDef ListMissing{"Errors", "LIST of a message that does not exist answered -ERR", "RFC 1939 section 5"};
const TCheckDef RetrDeleted{"Errors", "RETR of a message marked deleted answered -ERR", "RFC 1939 section 5"};
const TCheckDef StatAfterDele{"Errors", "STAT leaves out the message marked deleted", "RFC 1939 section 5"};
const TCheckDef RsetRestores{"Errors", "RSET brings the marked message back", "RFC 1939 section 5"};
const TCheckDef DroppedSession{"Errors", "A connection dropped without QUIT leaves the mailbox as it was",
                               "RFC 1939 section 6"};
const TCheckDef QuitCloses{"Errors", "QUIT answers and closes", "RFC 1939 section 6"};

const TCheckDef ConnectTime{"Timings", "Connect", ""};
const TCheckDef HandshakeTime{"Timings", "TLS handshake", ""};
const TCheckDef LogInTime{"Timings", "Log-in", ""};
const TCheckDef TotalTime{"Timings", "Connect to STAT answered, within the thresholds", ""};
const TCheckDef RoundTrips{"Timings", "Round trip of each command", ""};
const TCheckDef RetrThroughput{"Timings", "RETR throughput of the largest message", ""};

const TCheckDef* const All[] = {
    &Greeting, &TimeStamp, &LogIn,
    &StlsOffered, &Pop3sReachable, &PlainPassword, &Protocol, &OldTls10, &OldTls11, &CertificateName, &Chain, &Expiry,
    &KeyAndSignature, &StlsInjection, &CapaAfterStls, &PortsAlike,
    &CapaWellFormed, &TopClaim, &UserClaim, &SaslClaim, &RespCodes, &LoginDelay, &Pipelining, &Expire, &UidlClaim,
    &Utf8Answered, &Utf8UserName, &LangListing, &LangTakesEffect,
    &StatAnswered, &StatAgrees, &ListAgrees, &UidlUnique, &UidlWellFormed, &UidlSecondSession, &MailboxLock, &TopHeaderOnly, &RetrSizes,
    &DotStuffing, &LongLines, &ReadOnlyUnchanged,
    &UnknownCommand, &BeforeLogIn, &SecondPass, &ListMissing, &RetrDeleted, &StatAfterDele, &RsetRestores, &DroppedSession,
    &QuitCloses,
    &ConnectTime, &HandshakeTime, &LogInTime, &TotalTime, &RoundTrips, &RetrThroughput,
};
const size_t Count = sizeof All / sizeof All[0];

const TCheckDef* const Quick[] = {
    &Greeting, &TimeStamp, &LogIn, &StlsOffered, &Pop3sReachable, &Protocol, &CertificateName, &Chain, &Expiry,
    &KeyAndSignature,
    &StatAnswered, &QuitCloses, &ConnectTime, &HandshakeTime, &LogInTime, &TotalTime,
};
const size_t QuickCount = sizeof Quick / sizeof Quick[0];

}  // namespace Checks
