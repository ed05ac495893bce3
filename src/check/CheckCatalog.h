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
extern const TCheckDef StatAgrees, ListAgrees, UidlUnique, UidlWellFormed, UidlSecondSession, TopHeaderOnly,
    RetrSizes, DotStuffing, LongLines;
extern const TCheckDef UnknownCommand, BeforeLogIn, SecondPass, ListMissing, RetrDeleted, RsetRestores, DroppedSession,
    QuitCloses;
extern const TCheckDef ConnectTime, HandshakeTime, LogInTime, RoundTrips, RetrThroughput;

// All of them, in the report's order.
extern const TCheckDef* const All[];
extern const size_t Count;

}  // namespace Checks
