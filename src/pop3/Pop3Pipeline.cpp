// TPop3Client's replies as octets: one command's multi-line reply, and batches of commands
// (PIPELINING, RFC 2449) whose replies are read in order as they come.
#include "pop3/Pop3Cli.h"

#include "net/WSocket.h"
#include "pop3/Pop3Text.h"

bool TPop3Client::MultiLineOctets(const String& Command, String& Octets, size_t MaxOctets)
{
    Octets.clear();
    const TPop3CommandLine line = LookUpPop3Command(Command);
    if (!line.MultiLineReply)
        return Fail(TPop3Failure::Local, "-ERR " + line.Shown + " has no multi-line reply to take as octets");
    TDataLines data;
    data.Octets = &Octets;
    data.Bound = MaxOctets;
    return TransactionCommand(Command, data);
}

bool TPop3Client::RetrOctets(String& Octets)
{
    return MultiLineOctets("RETR " + IntToStr(FMsgNum), Octets);
}

bool TPop3Client::Pipeline(const std::vector<String>& Commands, TPipelinedReplyEvent OnReply)
{
    std::vector<TOutgoing> lines;
    std::vector<TPop3CommandLine> parsed;
    for (const String& command : Commands) {
        parsed.push_back(LookUpPop3Command(command));
        // A batch's replies change no state: a command whose reply would cannot be in one.
        const TPop3CommandLine& line = parsed.back();
        if (line.Command.StateAfter || line.Command.EndsSession || line.Command.EntersUtf8Mode)
            return Fail(TPop3Failure::Local, "-ERR " + line.Shown + " changes the session: it cannot be pipelined");
        lines.push_back({command, line.Echo});
    }
    FFailure = TPop3Failure::None;
    if (lines.empty()) return true;
    if (FProtocolState < pop3Transaction && !LogIn()) return false;
    if (FProtocolState != pop3Transaction) return Fail(TPop3Failure::Local, "-ERR Pipelined commands invalid now");
    if (!SendLines(lines)) return false;
    for (size_t i = 0; i < parsed.size(); ++i) {
        TPipelinedReply reply;
        if (!PipelinedReply(parsed[i], reply)) return false;
        if (OnReply) OnReply(this, i, reply);
    }
    // A "-ERR" reply is the command's answer, not a failure of the batch.
    FFailure = TPop3Failure::None;
    return true;
}

bool TPop3Client::PipelinedReply(const TPop3CommandLine& Command, TPipelinedReply& Reply)
{
    ReadResponse();
    Reply.Positive = ShowResponse();
    if (FUnfinished != TPop3Failure::None) return FailUnfinished();
    // A reply lost, or perhaps cut short, with the connection: ShowResponse has said so.
    if (FWSocket->State() != wsConnected && (FLastResponse.empty() || FWSocket->TlsState() == wsTlsFailed))
        return false;
    Reply.Status = FLastResponse;
    Reply.RoundTrip = FLastRoundTrip;
    if (!Reply.Positive || !Command.MultiLineReply) return true;
    return ReadDataOctets(Reply.Octets, 0, Command.Shown);
}
