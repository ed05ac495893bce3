// PIPELINING answered in order, and the scan of the mailbox's messages that uses it.
#include <algorithm>

#include "check/MailboxScan.h"
#include "check/Pop3Check.h"

namespace {

// Without PIPELINING a sample: the first and the last messages.
const size_t SampleEnds = 10;

TListing Sample(const TListing& Listing)
{
    if (Listing.size() <= 2 * SampleEnds) return Listing;
    TListing sample(Listing.begin(), Listing.begin() + SampleEnds);
    sample.insert(sample.end(), Listing.end() - SampleEnds, Listing.end());
    return sample;
}

}  // namespace

void TPop3Check::CheckPipelining(TPop3Client& Session)
{
    if (!Listed("PIPELINING")) return Skip({&Checks::Pipelining}, "not listed");
    // Replies that differ from each other, so that any change of order shows.
    const std::vector<String> commands{"STAT", "LIST 1", "UIDL 1", "NOOP"};
    const size_t mark = Mark();
    std::vector<String> expected;
    for (const String& command : commands) {
        Session.SendRaw(command);
        expected.push_back(Session.LastResponse());
    }
    std::vector<String> got;
    auto reply = [&](TObject*, size_t, const TPop3Client::TPipelinedReply& answer) { got.push_back(answer.Status); };
    const bool answered = Session.Pipeline(commands, TPop3Client::TPipelinedReplyEvent::Of(reply));
    FFacts.PipeliningWorks = answered && got == expected;
    String detail = "4 commands in one batch, each answered as when sent alone";
    if (!answered) detail = "the batch failed: " + FailureOf(Session);
    for (size_t i = 0; i < got.size() && i < expected.size() && !FFacts.PipeliningWorks; ++i)
        if (got[i] != expected[i]) {
            detail = "reply " + IntToStr(static_cast<long long>(i + 1)) + " to " + commands[i] + " was '" + got[i] +
                     "', alone '" + expected[i] + "'";
            break;
        }
    Add(Checks::Pipelining, FFacts.PipeliningWorks ? TCheckVerdict::Pass : TCheckVerdict::Fail, detail, mark);
}

void TPop3Check::CheckScan(TPop3Client& Session)
{
    const auto checks = {&Checks::RetrSizes, &Checks::DotStuffing, &Checks::LongLines};
    if (!NoMessages().empty()) return Skip(checks, NoMessages());
    const size_t mark = Mark();
    // Each RETR is held against the size listed just before, in the same state of the session: a
    // server may change a message as a read-only session goes on (GNU Mailutils adds the header
    // of its UIDL id) and list the changed message.
    std::vector<String> lines;
    String problem;
    TListing listed;
    if (!Listing(Session, "LIST", lines, problem) || !CheckText::ParseListing(lines, listed) || listed.empty())
        return Skip(checks, "LIST before the scan failed" + (problem.empty() ? "" : ": " + problem));
    const bool pipelined = FFacts.PipeliningWorks;
    const TListing messages = pipelined ? listed : Sample(listed);
    const TScanFindings found = ScanMailbox(Session, messages, pipelined);
    const String how = IntToStr(static_cast<long long>(found.Scanned)) + " of " +
                       IntToStr(static_cast<long long>(listed.size())) + " messages" +
                       (pipelined ? " (pipelined)" : " (one at a time)");
    std::vector<String> sizeFindings = found.SizeMismatches;
    if (!found.Error.empty()) sizeFindings.push_back("stopped: " + found.Error);
    const bool sizes = sizeFindings.empty();
    Add(Checks::RetrSizes, sizes ? TCheckVerdict::Pass : TCheckVerdict::Fail,
        sizes ? how + ", each as listed" : CheckText::Findings(sizeFindings), mark);
    // What the scan found stands; that it found nothing says little when it did not finish.
    const String unfinished = "the scan did not finish: " + found.Error;
    const bool stuffing = found.StuffingProblems.empty();
    Add(Checks::DotStuffing,
        !stuffing ? TCheckVerdict::Fail : found.Error.empty() ? TCheckVerdict::Pass : TCheckVerdict::Skip,
        !stuffing ? CheckText::Findings(found.StuffingProblems) : found.Error.empty() ? how : unfinished, mark);
    const bool within = found.LongLines.empty();
    Add(Checks::LongLines,
        !within ? TCheckVerdict::Warn : found.Error.empty() ? TCheckVerdict::Pass : TCheckVerdict::Skip,
        !within ? CheckText::Findings(found.LongLines) : found.Error.empty() ? how : unfinished, mark);
}
