#include "check/Pop3Check.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "classlib/Stopwatch.h"
#include "pop3/Pop3Text.h"
#include "wait/Wait.h"

namespace {

// Evidence beyond this many lines keeps its head and tail: a scan of a large mailbox exchanges
// thousands of lines that say nothing more.
const size_t EvidenceHead = 30;
const size_t EvidenceTail = 10;
// An evidence line or a detail beyond this many octets keeps its head and tail: a server's
// 64 KiB status line is not copied whole into every check that shows it.
const size_t LineHead = 200;
const size_t LineTail = 40;

// The listings the check holds (LIST, UIDL) may have this many lines.
const size_t ListingLinesMax = 1000000;

String Shortened(const String& Line)
{
    if (Line.size() <= LineHead + LineTail + 40) return Line;
    return Line.substr(0, LineHead) + " ... " + IntToStr(static_cast<long long>(Line.size() - LineHead - LineTail)) +
           " more octets ... " + Line.substr(Line.size() - LineTail);
}

String LocalTimeText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

}  // namespace

TPop3Check::TPop3Check(TComponent* AOwner) : TComponent(AOwner) {}

TPop3Check::~TPop3Check() = default;

void TPop3Check::SetWait(TWait* value)
{
    if (FWait) RemoveFreeNotification(FWait);
    FWait = value;
    if (FWait) FreeNotification(FWait);
}

void TPop3Check::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FWait) FWait = nullptr;
}

std::unique_ptr<TPop3Client> TPop3Check::NewSession(TPop3Security Security)
{
    auto client = std::make_unique<TPop3Client>(nullptr);
    client->SetAccount(FAccount);
    client->SetSecurity(Security);
    client->SetTimeOut(FTimeOut);
    client->SetWait(FWait);
    client->OnDisplay = TPop3Display::Of<&TPop3Check::SessionDisplay>(this);
    client->SetLimits(FLimits);
    client->SetCutOff(FCutOff);
    return client;
}

TPop3Limits TPop3Check::ListingLimits()
{
    TPop3Limits limits;
    limits.DataLines = ListingLinesMax;
    return limits;
}

bool TPop3Check::Ended(const TPop3Client& Session, std::initializer_list<const TCheckDef*> Which)
{
    if (Session.ProtocolState() != pop3Disconnected) return false;
    Skip(Which, "the session ended before: " + FailureOf(Session));
    return true;
}

void TPop3Check::SessionDisplay(TObject*, const String& Msg)
{
    FLines.push_back(Msg);
    if (OnDisplay) OnDisplay(this, Msg);
}

std::vector<String> TPop3Check::EvidenceSince(size_t Mark) const
{
    const size_t count = FLines.size() - std::min(Mark, FLines.size());
    const auto from = FLines.end() - static_cast<std::ptrdiff_t>(count);
    if (count <= EvidenceHead + EvidenceTail) return {from, FLines.end()};
    std::vector<String> evidence(from, from + EvidenceHead);
    evidence.push_back("... " + IntToStr(static_cast<long long>(count - EvidenceHead - EvidenceTail)) + " more lines ...");
    evidence.insert(evidence.end(), FLines.end() - EvidenceTail, FLines.end());
    return evidence;
}

void TPop3Check::Add(const TCheckDef& Check, TCheckVerdict Verdict, const String& Detail, size_t EvidenceFrom,
                     const String& Suffix)
{
    Add(Check, Verdict, Detail, EvidenceSince(EvidenceFrom), Suffix);
}

void TPop3Check::Add(const TCheckDef& Check, TCheckVerdict Verdict, const String& Detail,
                     std::vector<String> Evidence, const String& Suffix)
{
    if (!OutOfTime()) Record(Check, Verdict, Detail, std::move(Evidence), Suffix);
}

bool TPop3Check::OutOfTime()
{
    if (FCutOff == 0 || GetTickCount64() < FCutOff) return false;
    FReport.CutShort = true;
    return true;
}

void TPop3Check::Record(const TCheckDef& Check, TCheckVerdict Verdict, const String& Detail,
                        std::vector<String> Evidence, const String& Suffix)
{
    TCheckResult result;
    result.Group = Check.Group;
    result.Name = Suffix.empty() ? String(Check.Name) : String(Check.Name) + ": " + Suffix;
    result.Verdict = Verdict;
    result.Detail = Shortened(Detail);
    result.Rfc = Check.Rfc;
    for (const String& line : Evidence) result.Evidence.push_back(Shortened(line));
    FReport.Results.push_back(result);
    FOf.push_back(&Check);
    if (OnDisplay)
        OnDisplay(this, CheckVerdictText(Verdict) + " " + result.Group + ": " + result.Name +
                            (result.Detail.empty() ? "" : " (" + result.Detail + ")"));
}

void TPop3Check::Skip(std::initializer_list<const TCheckDef*> Which, const String& Why)
{
    for (const TCheckDef* check : Which) Add(*check, TCheckVerdict::Skip, Why, Mark());
}

std::vector<String> TPop3Check::TakeCapabilities(const TPop3Client& Session)
{
    std::vector<String> capabilities;
    for (int i = 0; i < Session.Capabilities().Count(); ++i) {
        capabilities.push_back(Session.Capabilities()[i]);
        SessionDisplay(this, capabilities.back());
    }
    return capabilities;
}

bool TPop3Check::Listed(const String& Capability) const
{
    return std::any_of(FFacts.Capabilities.begin(), FFacts.Capabilities.end(),
                       [&](const String& line) { return Pop3Text::CommandWord(line) == Capability; });
}


TCheckReport TPop3Check::Run()
{
    FReport = TCheckReport{};
    FFacts = TFacts{};
    FLines.clear();
    FOf.clear();
    FSkipWhy = "not reached";
    FReport.Server = FServer.empty() ? FAccount.Host : FServer;
    FReport.StartedAt = LocalTimeText();
    FReport.Thresholds = FThresholds;
    FReport.Quick = FProfile == TCheckProfile::Quick;
    FCutOff = FBudget > 0 ? GetTickCount64() + static_cast<uint64_t>(FBudget) * 1000 : 0;
    // The quick profile's one session is its only chance at TLS; the full profile's first
    // session is as asked for, and STLS is probed in a session of its own.
    const TPop3Security security =
        FReport.Quick && FAccount.Security == pop3Plain && !FPlainText ? pop3StartTls : FAccount.Security;
    // One session at a time: the first one ends before any other begins. Past the budget each
    // session's waits end at once; the steps left are not begun.
    std::unique_ptr<TPop3Client> session = NewSession(security);
    CheckConnection(*session);
    if (FReport.Quick) {
        // Nothing but what the session needs: no CAPA, no second session.
        CheckSessionStls(*session);
        if (FFacts.Greeted) {
            CheckTlsFacts();
            if (!FLogIn)
                FSkipWhy = "no log-in asked for";
            else if (!OutOfTime() && CheckLogIn(*session))
                CheckStat(*session);
            CheckQuit(*session);
        }
    } else if (FFacts.Greeted) {
        CheckCapa(*session);
        // Both need no credentials: an unknown command is refused in every state.
        ExpectError(*session, Checks::BeforeLogIn, "STAT");
        ExpectError(*session, Checks::UnknownCommand, "XVARNEL");
        if (!FLogIn)
            FSkipWhy = "no log-in asked for";
        else if (!OutOfTime())
            CheckLoggedIn(*session);
        CheckQuit(*session);
        session.reset();
        if (!OutOfTime()) CheckTls();
        if (!OutOfTime()) CheckStls();
        if (!OutOfTime()) CheckOldTls();
        if (!OutOfTime()) CheckUtf8();
        if (!OutOfTime()) CheckLang();
        if (FFacts.LoggedIn && !OutOfTime()) {
            CheckDroppedSession();
            CheckSecondSession();
            CheckLogIns();
        }
        CheckRespCodes();
    } else if (session->Failure() == TPop3Failure::Tls && !FFacts.Tls.Established && !OutOfTime()) {
        // A server that refuses the current TLS versions may still take an old one.
        CheckOldTls();
    }
    FCutOff = 0;  // a session made after the run is not cut off
    Complete();
    return FReport;
}

bool TPop3Check::CheckLogIn(TPop3Client& Session)
{
    const size_t mark = Mark();
    const TStopwatch clock;
    FFacts.LoggedIn = Session.LogIn();
    FFacts.LogInTime = clock.ElapsedMs();
    if (!FFacts.LoggedIn) {
        NoteRefusal(Session);
        Add(Checks::LogIn, TCheckVerdict::Fail, FailureOf(Session), mark);
        FSkipWhy = "the log-in failed";
        return false;
    }
    FReport.Phases.LogIn = FFacts.LogInTime / 1000;
    Add(Checks::LogIn, TCheckVerdict::Pass, Pop3LogInMethodText(FAccount.LogInMethod), mark);
    Add(Checks::LogInTime, TCheckVerdict::Pass, Pop3Text::DurationText(FFacts.LogInTime), mark);
    return true;
}

void TPop3Check::CheckLoggedIn(TPop3Client& Session)
{
    if (!CheckLogIn(Session)) return;
    CheckMailbox(Session);
    CheckMailboxLock(Session);
    CheckPipelining(Session);
    CheckScan(Session);
    CheckErrorsInSession(Session);
    CheckTimings(Session);
}

void TPop3Check::Complete()
{
    const String why = FReport.CutShort ? "the time budget ran out" : FSkipWhy;
    const bool quick = FProfile == TCheckProfile::Quick;
    const TCheckDef* const* profile = quick ? Checks::Quick : Checks::All;
    const size_t count = quick ? Checks::QuickCount : Checks::Count;
    // The quick profile's one session comes to TLS one way: the other way is none of its checks.
    const TCheckDef* otherWay = FAccount.Security == pop3Tls ? &Checks::StlsOffered : &Checks::Pop3sReachable;
    for (size_t i = 0; i < count; ++i)
        if (std::find(FOf.begin(), FOf.end(), profile[i]) == FOf.end() && !(quick && profile[i] == otherWay))
            Record(*profile[i], TCheckVerdict::Skip, why, {}, "");
    // The report in the catalog's order, several results of one check in the order found.
    std::vector<size_t> order(FReport.Results.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto rank = [this](size_t i) { return std::find(Checks::All, Checks::All + Checks::Count, FOf[i]) - Checks::All; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
    std::vector<TCheckResult> sorted;
    for (size_t i : order) sorted.push_back(std::move(FReport.Results[i]));
    FReport.Results = std::move(sorted);
}

void TPop3Check::NoteRefusal(const TPop3Client& Session)
{
    if (Session.Failure() == TPop3Failure::ErrReply)
        FFacts.Refusals.push_back({Session.LastResponse(), Session.LastResponseCode()});
}

String FailureOf(const TPop3Client& Session)
{
    return Session.ErrorMessage().empty() ? Session.LastResponse() : Session.ErrorMessage();
}
