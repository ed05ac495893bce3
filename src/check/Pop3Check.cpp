#include "check/Pop3Check.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "classlib/Stopwatch.h"
#include "wait/Wait.h"

namespace {

// Evidence beyond this many lines keeps its head and tail: a scan of a large mailbox exchanges
// thousands of lines that say nothing more.
const size_t EvidenceHead = 30;
const size_t EvidenceTail = 10;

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
    return client;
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
    TCheckResult result;
    result.Group = Check.Group;
    result.Name = Suffix.empty() ? String(Check.Name) : String(Check.Name) + ": " + Suffix;
    result.Verdict = Verdict;
    result.Detail = Detail;
    result.Rfc = Check.Rfc;
    result.Evidence = std::move(Evidence);
    FReport.Results.push_back(result);
    FOf.push_back(&Check);
    if (OnDisplay)
        OnDisplay(this, CheckVerdictText(Verdict) + " " + result.Group + ": " + result.Name +
                            (Detail.empty() ? "" : " (" + Detail + ")"));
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
                       [&](const String& line) { return CheckText::CapabilityTag(line) == Capability; });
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
    // One session at a time: the first one ends before any other begins.
    std::unique_ptr<TPop3Client> session = NewSession(FAccount.Security);
    CheckConnection(*session);
    if (FFacts.Greeted) {
        CheckCapa(*session);
        // Both need no credentials: an unknown command is refused in every state.
        ExpectError(*session, Checks::BeforeLogIn, "STAT");
        ExpectError(*session, Checks::UnknownCommand, "XVARNEL");
        if (FLogIn)
            CheckLoggedIn(*session);
        else
            FSkipWhy = "no log-in asked for";
        CheckQuit(*session);
        session.reset();
        CheckTls();
        if (FFacts.LoggedIn) {
            CheckDroppedSession();
            CheckSecondSession();
            CheckLogIns();
        }
        CheckRespCodes();
    }
    Complete();
    return FReport;
}

void TPop3Check::CheckLoggedIn(TPop3Client& Session)
{
    const size_t mark = Mark();
    const TStopwatch clock;
    FFacts.LoggedIn = Session.LogIn();
    FFacts.LogInTime = clock.ElapsedMs();
    if (!FFacts.LoggedIn) {
        Add(Checks::LogIn, TCheckVerdict::Fail, FailureOf(Session), mark);
        FSkipWhy = "the log-in failed";
        return;
    }
    Add(Checks::LogIn, TCheckVerdict::Pass, Pop3LogInMethodText(FAccount.LogInMethod), mark);
    CheckMailbox(Session);
    CheckPipelining(Session);
    CheckScan(Session);
    CheckErrorsInSession(Session);
    CheckTimings(Session);
}

void TPop3Check::Complete()
{
    for (size_t i = 0; i < Checks::Count; ++i)
        if (std::find(FOf.begin(), FOf.end(), Checks::All[i]) == FOf.end())
            Add(*Checks::All[i], TCheckVerdict::Skip, FSkipWhy, Mark());
    // The report in the catalog's order, several results of one check in the order found.
    std::vector<size_t> order(FReport.Results.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto rank = [this](size_t i) { return std::find(Checks::All, Checks::All + Checks::Count, FOf[i]) - Checks::All; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
    std::vector<TCheckResult> sorted;
    for (size_t i : order) sorted.push_back(std::move(FReport.Results[i]));
    FReport.Results = std::move(sorted);
}

String FailureOf(const TPop3Client& Session)
{
    return Session.ErrorMessage().empty() ? Session.LastResponse() : Session.ErrorMessage();
}
