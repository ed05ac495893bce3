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
extern const TCheckDef StlsOffered, Pop3sReachable, PlainPassword, Protocol, CertificateName, Chain, Expiry,
    KeyAndSignature;
extern const TCheckDef CapaWellFormed, TopClaim, UidlClaim, UserClaim, SaslClaim, RespCodes, Pipelining, Expire,
    LoginDelay;
extern const TCheckDef Utf8Answered, Utf8UserName, LangListing, LangTakesEffect;
extern const TCheckDef StatAnswered, StatAgrees, ListAgrees, UidlUnique, UidlWellFormed, UidlSecondSession, TopHeaderOnly,
    RetrSizes, DotStuffing, LongLines;
extern const TCheckDef UnknownCommand, BeforeLogIn, SecondPass, ListMissing, RetrDeleted, RsetRestores, DroppedSession,
    QuitCloses;
extern const TCheckDef ConnectTime, HandshakeTime, LogInTime, TotalTime, RoundTrips, RetrThroughput;

// All of them, in the report's order.
extern const TCheckDef* const All[];
extern const size_t Count;
// Those of the quick profile: one session's connection, TLS, log-in, STAT and QUIT.
extern const TCheckDef* const Quick[];
extern const size_t QuickCount;

}  // namespace Checks
