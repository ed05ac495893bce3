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

}  // namespace

TScanFindings ScanMailbox(TPop3Client& Client, const TListing& Messages, bool Pipelined, size_t BatchSize)
{
    TScanFindings findings;
    if (!Pipelined) {
        for (const TListedMessage& message : Messages) {
            String octets;
            if (!Client.MultiLineOctets("RETR " + IntToStr(message.Number), octets)) {
                findings.Error = "RETR " + IntToStr(message.Number) + ": " + FailureOf(Client);
                return findings;
            }
            Judge(message, octets, findings);
        }
        return findings;
    }
    for (size_t from = 0; from < Messages.size() && findings.Error.empty(); from += BatchSize) {
        const size_t to = std::min(Messages.size(), from + BatchSize);
        std::vector<String> commands;
        for (size_t i = from; i < to; ++i) commands.push_back("RETR " + IntToStr(Messages[i].Number));
        auto reply = [&](TObject*, size_t index, const TPop3Client::TPipelinedReply& answer) {
            if (answer.Positive)
                Judge(Messages[from + index], answer.Octets, findings);
            else if (findings.Error.empty())
                findings.Error = commands[index] + ": " + answer.Status;
        };
        if (!Client.Pipeline(commands, TPop3Client::TPipelinedReplyEvent::Of(reply)) && findings.Error.empty())
            findings.Error = FailureOf(Client);
    }
    return findings;
}
