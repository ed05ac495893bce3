#include "check/MailboxScan.h"

#include <algorithm>

#include "check/Pop3Check.h"
#include "pop3/Pop3Cli.h"

namespace {

// Lines of at most 998 characters and CR LF (RFC 5322).
const size_t LongestLineAllowed = 1000;

bool HasDotLine(const String& Octets)
{
    return (!Octets.empty() && Octets[0] == '.') || Octets.find("\n.") != String::npos;
}

void Judge(const TListedMessage& Message, const String& Octets, TScanFindings& Findings)
{
    ++Findings.Scanned;
    const String name = "message " + IntToStr(Message.Number);
    const int64_t size = static_cast<int64_t>(Octets.size());
    if (size != Message.Size)
        Findings.SizeMismatches.push_back(name + ": listed " + IntToStr(Message.Size) + " octets, RETR gave " +
                                          IntToStr(size));
    // Stuffing lost or doubled shows as a line beginning with "." that changed size, or as a
    // reply whose last line is cut.
    const bool cut = !Octets.empty() && (Octets.size() < 2 || Octets.compare(Octets.size() - 2, 2, "\r\n") != 0);
    if (cut)
        Findings.StuffingProblems.push_back(name + ": its last line is not whole");
    else if (size != Message.Size && HasDotLine(Octets))
        Findings.StuffingProblems.push_back(name + ": its lines beginning with \".\" changed its size");
    const size_t longest = CheckText::LongestLine(Octets);
    if (longest > LongestLineAllowed)
        Findings.LongLines.push_back(name + ": a line of " + IntToStr(static_cast<long long>(longest)) + " octets");
}

// What a reply past its bound leaves to say.
String PassedBound(const String& What, size_t Bound)
{
    return What + " passed " + IntToStr(static_cast<long long>(Bound)) + " octets (the listed size and a margin)";
}

}  // namespace

size_t RetrBound(int64_t ListedSize, size_t Ceiling)
{
    const uint64_t margin = 64 * 1024;
    if (ListedSize < 0 || static_cast<uint64_t>(ListedSize) >= Ceiling) return Ceiling;
    const uint64_t size = static_cast<uint64_t>(ListedSize);
    return static_cast<size_t>(std::min<uint64_t>(Ceiling, size + size / 2 + margin));
}

TScanFindings ScanMailbox(TPop3Client& Client, const TListing& Messages, bool Pipelined, size_t BatchSize)
{
    TScanFindings findings;
    if (!Pipelined) {
        for (const TListedMessage& message : Messages) {
            String octets;
            const String command = "RETR " + IntToStr(message.Number);
            const size_t bound = RetrBound(message.Size, Client.Limits().Octets);
            if (!Client.MultiLineOctets(command, octets, bound)) {
                findings.Error = Client.Failure() == TPop3Failure::OverBound
                                     ? PassedBound(command, bound) + "; " +
                                           IntToStr(static_cast<long long>(octets.size())) + " received"
                                     : command + ": " + FailureOf(Client);
                return findings;
            }
            Judge(message, octets, findings);
        }
        return findings;
    }
    // A batch's replies share one bound: that of its largest message.
    const TPop3Limits limits = Client.Limits();
    for (size_t from = 0; from < Messages.size() && findings.Error.empty(); from += BatchSize) {
        const size_t to = std::min(Messages.size(), from + BatchSize);
        std::vector<String> commands;
        TPop3Limits batchLimits = limits;
        batchLimits.Octets = 0;
        for (size_t i = from; i < to; ++i) {
            commands.push_back("RETR " + IntToStr(Messages[i].Number));
            batchLimits.Octets = std::max(batchLimits.Octets, RetrBound(Messages[i].Size, limits.Octets));
        }
        Client.SetLimits(batchLimits);
        auto reply = [&](TObject*, size_t index, const TPop3Client::TPipelinedReply& answer) {
            if (answer.Positive)
                Judge(Messages[from + index], answer.Octets, findings);
            else if (findings.Error.empty())
                findings.Error = commands[index] + ": " + answer.Status;
        };
        if (!Client.Pipeline(commands, TPop3Client::TPipelinedReplyEvent::Of(reply)) && findings.Error.empty())
            findings.Error = Client.Failure() == TPop3Failure::OverBound
                                 ? PassedBound("a reply of the batch from " + commands.front(), batchLimits.Octets)
                                 : FailureOf(Client);
    }
    Client.SetLimits(limits);
    return findings;
}
