// Every check the server check makes, in the order the report shows them: its group, its name
// and the RFC section it rests on, written once.
#pragma once

#include <cstddef>

struct TCheckDef {
    const char* Group;
    const char* Name;
    const char* Rfc;
};

namespace Checks {

extern const TCheckDef Greeting, TimeStamp, LogIn;
extern const TCheckDef StlsOffered, Pop3sReachable, PlainPassword, Protocol, OldTls10, OldTls11, CertificateName, Chain,
    Expiry, KeyAndSignature;
extern const TCheckDef StlsInjection, CapaAfterStls, PortsAlike;
extern const TCheckDef CapaWellFormed, TopClaim, UidlClaim, UserClaim, SaslClaim, RespCodes, Pipelining, Expire,
    LoginDelay;
extern const TCheckDef Utf8Answered, Utf8UserName, LangListing, LangTakesEffect;
extern const TCheckDef StatAnswered, StatAgrees, ListAgrees, UidlUnique, UidlWellFormed, UidlSecondSession, MailboxLock,
    TopHeaderOnly, RetrSizes, DotStuffing, LongLines, ReadOnlyUnchanged;
extern const TCheckDef UnknownCommand, BeforeLogIn, SecondPass, ListMissing, RetrDeleted, StatAfterDele, RsetRestores,
    DroppedSession, QuitCloses;
extern const TCheckDef ConnectTime, HandshakeTime, LogInTime, TotalTime, RoundTrips, RetrThroughput;

// All of them, in the report's order.
extern const TCheckDef* const All[];
extern const size_t Count;
// Those of the quick profile: one session's connection, TLS, log-in, STAT and QUIT. Of pop3s
// reachable and STLS, a quick check reports the one its session comes to TLS by.
extern const TCheckDef* const Quick[];
extern const size_t QuickCount;

}  // namespace Checks
