// TPop3Check: a POP3 server's conformance and health, checked against the RFCs through clients
// of its own, into a TCheckReport. Read-only: a message marked by DELE is brought back by RSET
// or left by dropping the connection without QUIT, never deleted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "check/CheckCatalog.h"
#include "check/CheckReport.h"
#include "check/CheckText.h"
#include "classlib/Stopwatch.h"
#include "pop3/Pop3Account.h"
#include "pop3/Pop3Cli.h"

class TWait;

// What a run checks: everything (Full), or for a monitoring system's every minute one short
// session (Quick): connect, greeting, TLS and its certificate, log-in, STAT, QUIT.
enum class TCheckProfile : uint8_t { Full, Quick };

class TPop3Check : public TComponent {
public:
    explicit TPop3Check(TComponent* AOwner);
    ~TPop3Check() override;
    String ClassName() const override { return "TPop3Check"; }

    // Where to connect and as whom; each session the check opens takes it whole.
    const TPop3Account& Account() const { return FAccount; }
    void SetAccount(const TPop3Account& value) { FAccount = value; }
    // Seconds per wait.
    int32_t TimeOut() const { return FTimeOut; }
    void SetTimeOut(int32_t value) { FTimeOut = value; }
    TWait* Wait() const { return FWait; }
    void SetWait(TWait* value);
    // False: only what needs no credentials.
    bool LogIn() const { return FLogIn; }
    void SetLogIn(bool value) { FLogIn = value; }
    // What each session takes from the server at most (the client's Limits); the listings the
    // check holds (LIST, UIDL) are bounded to a million lines. A bound passed fails its check.
    const TPop3Limits& Limits() const { return FLimits; }
    void SetLimits(const TPop3Limits& value) { FLimits = value; }
    // Seconds the whole check may last (five minutes unless set); 0: no bound. When they run
    // out, every session's waits end, the check stops and reports what it has: the checks not
    // reached are skipped and the report is marked cut short.
    int32_t Budget() const { return FBudget; }
    void SetBudget(int32_t value) { FBudget = value; }
    TCheckProfile Profile() const { return FProfile; }
    void SetProfile(TCheckProfile value) { FProfile = value; }
    // The quick profile upgrades a plain-text account's one session with STLS, and never falls
    // back to plain text: true keeps that session in plain text, for a server without TLS. The
    // full profile probes STLS in a session of its own either way.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool value) { FPlainText = value; }
    // Where the total time and the certificate's days turn the report's verdicts WARN and FAIL.
    const TCheckThresholds& Thresholds() const { return FThresholds; }
    void SetThresholds(const TCheckThresholds& value) { FThresholds = value; }
    // The other port of the server: its pop3s port for pop3://, its STLS port for pop3s://. "":
    // 995 (110) when the server is on 110 (995), else none: the ports are not compared.
    const String& OtherPort() const { return FOtherPort; }
    void SetOtherPort(const String& value) { FOtherPort = value; }
    // The name the report gives the server ("pop3s://host:995").
    const String& Server() const { return FServer; }
    void SetServer(const String& value) { FServer = value; }

    // Each result as it is found, and the lines exchanged, for a live transcript.
    TPop3Display OnDisplay;

    // Runs the profile's checks; never changes the mailbox.
    TCheckReport Run();

    // A client set up as the properties say, its lines going where the check's go. Its owner is
    // the check; deleting it drops its connection without QUIT.
    std::unique_ptr<TPop3Client> NewSession(TPop3Security Security);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // What the earlier checks found that later ones build on.
    struct TFacts {
        bool Greeted = false;         // a greeting was read in the first session
        bool LoggedIn = false;        // the first session reached the transaction state
        std::vector<String> Capabilities;  // what the first session's CAPA listed before log-in
        bool CapaAnswered = false;
        std::vector<String> CapaEvidence;  // that CAPA's exchange
        bool PipeliningWorks = false;  // PIPELINING is listed and answered in order
        int64_t StatCount = -1, StatSize = -1;  // -1: STAT failed
        bool ListingRead = false;     // LIST answered, every line a listing line
        TListing Listing;             // empty unless ListingRead
        bool UidlsRead = false;       // UIDL answered, every line a UIDL line, one at least
        TUidlListing Uidls;
        double ConnectTime = -1, HandshakeTime = -1, LogInTime = -1;
        TStopwatch FirstSession;  // from the first session's connect
        TTlsFacts Tls;         // of the first session over TLS: the first one, or the STLS probe
        std::vector<String> TlsEvidence;  // the lines of that session's connection
        // CAPA in plain text and after STLS (the STLS probe's, or the first session's).
        struct TCapaSeen {
            bool Answered = false;
            std::vector<String> Capabilities;
            std::vector<String> Evidence;
        };
        TCapaSeen PlainCapa, StlsCapa;
        bool Dropped = false;  // a session with a message marked was dropped without QUIT
        int64_t DropStatCount = -1, DropStatSize = -1;  // STAT at that session's start; -1: failed
        // Every "-ERR" the check was given, with its response code as the client read it.
        struct TRefusal {
            String Status, Code;
        };
        std::vector<TRefusal> Refusals;
    };

    // One result; Suffix names what of several the check was made for (a SASL mechanism). Once
    // the budget has run out nothing is added: what was found after it may rest on a wait cut
    // short.
    void Add(const TCheckDef& Check, TCheckVerdict Verdict, const String& Detail, size_t EvidenceFrom,
             const String& Suffix = "");
    void Add(const TCheckDef& Check, TCheckVerdict Verdict, const String& Detail, std::vector<String> Evidence,
             const String& Suffix = "");
    // Adds the result whatever the time; each detail and evidence line keeps its head and tail.
    void Record(const TCheckDef& Check, TCheckVerdict Verdict, const String& Detail, std::vector<String> Evidence,
                const String& Suffix);
    // Whether the budget has run out; the report is then marked cut short.
    bool OutOfTime();
    // The lines exchanged since Mark, the middle of a long exchange left out.
    std::vector<String> EvidenceSince(size_t Mark) const;
    void Skip(std::initializer_list<const TCheckDef*> Which, const String& Why);
    // Where the evidence of the next check begins.
    size_t Mark() const { return FLines.size(); }
    bool Listed(const String& Capability) const;
    // The line of CAPA's listing that names Capability, or "".
    String CapabilityLine(const String& Capability) const;
    // Why the checks that need the listing's messages cannot be made ("LIST failed"), or "".
    String NoMessages() const;
    void SessionDisplay(TObject* Sender, const String& Msg);
    // What the session's CAPA listed, also into the lines exchanged: the client reads them
    // without showing them.
    std::vector<String> TakeCapabilities(const TPop3Client& Session);

    // The groups of checks, a file for each group (Connection, Capa, Tls, Mailbox, Scan, Error
    // and Timing checks); CheckLogIns and CheckRespCodes are CAPA's.
    void CheckConnection(TPop3Client& Session);
    void CheckCapa(TPop3Client& Session);
    void CheckTls();
    void CheckTlsFacts();
    // The quick profile's STLS: the one session's own upgrade, asked for or not.
    void CheckSessionStls(const TPop3Client& Session);
    // STLS's posture (StlsChecks.cpp): plain text sent with STLS, CAPA on each side of the
    // handshake, and the STLS port against the pop3s port.
    void CheckStls();
    void CheckStlsInjection();
    void CheckCapaAfterStls();
    void CheckPortsAlike();
    // The port CheckPortsAlike compares with, as OtherPort says; "" for none.
    String PortToCompare() const;
    // Whether the server still accepts TLS 1.0 and 1.1, each in a session of its own.
    void CheckOldTls();
    void CheckOldTlsVersion(const TCheckDef& Check, TTlsVersions Versions, TPop3Security Security);
    // The log-in of the first session and its time; false when it failed.
    bool CheckLogIn(TPop3Client& Session);
    void CheckLoggedIn(TPop3Client& Session);
    // STAT, its time and the total time against the thresholds.
    void CheckStat(TPop3Client& Session);
    void CheckMailbox(TPop3Client& Session);
    void CheckUidl(TPop3Client& Session);
    void CheckTop(TPop3Client& Session);
    void CheckPipelining(TPop3Client& Session);
    void CheckScan(TPop3Client& Session);
    void CheckErrorsInSession(TPop3Client& Session);
    void CheckTimings(TPop3Client& Session);
    void CheckQuit(TPop3Client& Session);
    void CheckDroppedSession();
    // The messages of the first session, which changed nothing, as Session lists them now.
    void CheckReadOnlyUnchanged(TPop3Client& Session);
    // STAT after DELE of a message of MarkedSize octets (-1: unknown).
    void CheckStatAfterDele(TPop3Client& Session, int64_t MarkedSize);
    void CheckSecondSession();
    // UIDL in Session gives the first session's ids; Problem says how not.
    bool SameUidls(TPop3Client& Session, String& Problem);
    // A second log-in while First holds the mailbox: the lock, and LOGIN-DELAY's answer.
    void CheckMailboxLock(TPop3Client& First);
    // What the second log-in met (admitted, or refused with Code) as LOGIN-DELAY's verdict.
    void CheckLoginDelay(const TPop3Client& Second, bool Admitted, size_t EvidenceFrom);
    void CheckLogIns();
    // One log-in that CAPA claims, in a session of its own.
    void CheckClaimedLogIn(const TCheckDef& Check, TPop3LogInMethod Method, const String& Suffix);
    void CheckRespCodes();
    // UTF8 and LANG (RFC 6856) where CAPA lists them, each in a session of its own (Utf8Checks).
    void CheckUtf8();
    void CheckLang();
    // A connected session of its own for the checks of an extension; null, with the checks
    // skipped, when CAPA does not list Capability or no session can be opened.
    std::unique_ptr<TPop3Client> ExtensionSession(const String& Capability,
                                                  std::initializer_list<const TCheckDef*> Which);
    // Keeps the session's last reply when it was "-ERR", for RESP-CODES.
    void NoteRefusal(const TPop3Client& Session);
    // Every check not reported by now, as SKIP with FSkipWhy (or the budget's end); then the
    // report in catalog order.
    void Complete();

    // The client's limits with the listings bounded.
    static TPop3Limits ListingLimits();
    // Whether the session has ended (a bound passed, the connection lost); the checks that
    // need it are then skipped.
    bool Ended(const TPop3Client& Session, std::initializer_list<const TCheckDef*> Which);
    // Sends Line, which the server must refuse with "-ERR".
    void ExpectError(TPop3Client& Session, const TCheckDef& Check, const String& Line);
    // The listing of every message (LIST or UIDL), its lines as the server sent them, read as
    // lines so that the client's Limits().DataLines bounds what the check holds; false on
    // "-ERR", a lost session or the bound passed. Problem then says why, with what was received.
    bool Listing(TPop3Client& Session, const String& Command, std::vector<String>& Lines, String& Problem);

    TPop3Account FAccount;
    int32_t FTimeOut = 15;
    TWait* FWait = nullptr;
    bool FLogIn = true;
    String FServer;
    String FOtherPort;
    TPop3Limits FLimits = ListingLimits();
    TCheckProfile FProfile = TCheckProfile::Full;
    bool FPlainText = false;
    TCheckThresholds FThresholds;
    int32_t FBudget = 300;
    uint64_t FCutOff = 0;  // GetTickCount64() when the budget runs out; 0: none

    TCheckReport FReport;
    TFacts FFacts;
    std::vector<String> FLines;          // every line exchanged in this run
    std::vector<const TCheckDef*> FOf;   // the check of each result
    String FSkipWhy;                     // why the checks not reported could not be made
};

// Why a session's last operation failed: the client's own reason, or else the server's reply.
String FailureOf(const TPop3Client& Session);
