// A small, well-behaved POP3 server for the scripted peer (its ServeEach step), over a mailbox
// of three messages, whose faults a test switches on one at a time. Each connection is a session
// of its own, several at once; messages deleted by QUIT stay deleted for the sessions after it.
// It locks the mailbox: a log-in while another session holds it is refused with [IN-USE]. Of
// SASL it speaks CRAM-MD5 and XOAUTH2, taking any response for right; any other mechanism is
// refused.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/ScriptedPeer.h"

struct TFakeFaults {
    std::vector<std::string> Capabilities{"TOP", "UIDL", "USER", "RESP-CODES", "PIPELINING", "EXPIRE NEVER"};
    int64_t StatExtra = 0;                   // STAT's total is off by this much
    std::vector<std::string> Uids{"a1", "b2", "c3"};
    bool TopGivesBody = false;               // TOP n 0 sends a body line too
    int64_t ListedExtra = 0;                 // message 2's listed size is off by this much
    bool RsetRestores = true;
    bool StatCountsMarked = false;           // STAT still counts a message marked deleted
    bool UnknownAnsweredOk = false;
    bool PipelineReversed = false;           // a batch's replies go out last first
    bool StlsRefused = false;
    // Optional features left out.
    bool NoTimeStamp = false;                // the greeting has no "<...>" for APOP
    bool CapaRefused = false;                // CAPA answered "-ERR"
    // Replies a check must not build on.
    bool StatRefused = false;
    bool ListRefused = false;                // LIST of all messages answered "-ERR"
    bool UidlListingCut = false;             // UIDL's listing has a line without an id
    int RetrRefused = 0;                     // RETR of this message answered "-ERR"
    // Numbers past 64 bits' reach: STAT's reply, and each message's size as LIST sends it.
    std::string StatReply;
    std::vector<std::string> ListedSizes;
    // Replies larger than they should be.
    size_t RetrPadding = 0;                  // RETR 3 sends this many octets more than listed
    std::string UnknownReply;                // the reply to an unknown command, when not ""
    // A log-in while another session holds the mailbox: admitted, and shown the mailbox without
    // its last message (no lock); or refused with [LOGIN-DELAY] (inside the delay).
    bool NoLock = false;
    bool LoginDelayRefuses = false;
    // UTF8 and LANG (RFC 6856), answered when CAPA lists them or not.
    bool Utf8Refused = false;
    bool Utf8UserRefused = false;            // USER with a name that is not ASCII answered "-ERR"
    std::vector<std::string> Languages{"i-default Default language", "en English", "es Espa\xC3\xB1ol"};
    bool LanguageUnchanged = false;          // "LANG es" answered, the texts still the default's
};

class TFakePop3Server {
public:
    TFakePop3Server(std::string user, std::string password, TFakeFaults faults);
    // The scripted peer's ServeEach sessions: each call answers one connection.
    PeerScript::TBatchAnswer Session();
    // Messages deleted for good (by a QUIT after DELE).
    const std::set<int>& Deleted() const { return FDeleted; }

private:
    struct TSession {
        bool UserGiven = false;
        bool LoggedIn = false;
        bool AuthPending = false;  // AUTH CRAM-MD5 awaits the client's response
        bool SeesOther = false;    // admitted while another session held the mailbox
        bool Spanish = false;      // "LANG es" taken
        std::set<int> Marked;
    };
    std::string Answer(TSession& session, const std::string& line);
    // The reply to a log-in whose credentials are right.
    std::string Admit(TSession& session);
    // Whether another session holds the mailbox.
    bool Held(const TSession& session) const;
    std::string Message(int number, int bodyLines) const;  // -1: all of it
    int64_t ListedSize(int number) const;
    std::string ListedSizeText(int number) const;  // as LIST sends it
    bool Exists(const TSession& session, int number) const;  // neither deleted nor marked, and shown
    int MessageNumber(const TSession& session, const std::string& argument) const;

    std::string FUser, FPassword;
    TFakeFaults FFaults;
    std::vector<std::string> FMessages;
    std::set<int> FDeleted;
    std::vector<std::weak_ptr<TSession>> FSessions;  // a session goes with its connection
};
