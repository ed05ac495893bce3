// A small, well-behaved POP3 server for the scripted peer (its Serve step), over a mailbox of
// three messages, whose faults a test switches on one at a time. Each connection starts a
// session of its own; messages deleted by QUIT stay deleted for the connections after it. Of
// SASL it speaks CRAM-MD5 and XOAUTH2, taking any response for right; any other mechanism is
// refused.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct TFakeFaults {
    std::vector<std::string> Capabilities{"TOP", "UIDL", "USER", "RESP-CODES", "PIPELINING", "EXPIRE NEVER"};
    int64_t StatExtra = 0;                   // STAT's total is off by this much
    std::vector<std::string> Uids{"a1", "b2", "c3"};
    bool TopGivesBody = false;               // TOP n 0 sends a body line too
    int64_t ListedExtra = 0;                 // message 2's listed size is off by this much
    bool RsetRestores = true;
    bool UnknownAnsweredOk = false;
    bool PipelineReversed = false;           // a batch's replies go out last first
    bool StlsRefused = false;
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
    // UTF8 and LANG (RFC 6856), answered when CAPA lists them or not.
    bool Utf8Refused = false;
    bool Utf8UserRefused = false;            // USER with a name that is not ASCII answered "-ERR"
    std::vector<std::string> Languages{"i-default Default language", "en English", "es Espa\xC3\xB1ol"};
    bool LanguageUnchanged = false;          // "LANG es" answered, the texts still the default's
};

class TFakePop3Server {
public:
    TFakePop3Server(std::string user, std::string password, TFakeFaults faults);
    // The scripted peer's Serve answer: no lines for a new connection, else a batch.
    std::string operator()(const std::vector<std::string>& lines);
    // Messages deleted for good (by a QUIT after DELE).
    const std::set<int>& Deleted() const { return FDeleted; }

private:
    std::string Answer(const std::string& line);
    std::string Message(int number, int bodyLines) const;  // -1: all of it
    int64_t ListedSize(int number) const;
    std::string ListedSizeText(int number) const;  // as LIST sends it
    bool Exists(int number) const;  // neither deleted nor marked
    int MessageNumber(const std::string& argument) const;

    std::string FUser, FPassword;
    TFakeFaults FFaults;
    std::vector<std::string> FMessages;
    std::set<int> FDeleted;
    std::set<int> FMarked;
    bool FUserGiven = false;
    bool FLoggedIn = false;
    bool FAuthPending = false;  // AUTH CRAM-MD5 awaits the client's response
    bool FSpanish = false;      // "LANG es" taken
};
