// TPop3Client's replies as octets: one command's multi-line reply, and batches of commands
// (PIPELINING, RFC 2449) whose replies are read in order as they come.
#include "pop3/Pop3Cli.h"

#include "net/WSocket.h"
#include "pop3/Pop3Text.h"

bool TPop3Client::MultiLineOctets(const String& Command, String& Octets)
{
    Octets.clear();
    if (!HasMultiLineReply(Command))
        return Fail("-ERR " + Pop3Text::ShownCommandWord(Command) + " has no multi-line reply to take as octets");
    TDataLines data;
    data.Octets = &Octets;
    return TransactionCommand(Command, data);
}

bool TPop3Client::RetrOctets(String& Octets)
{
    return MultiLineOctets("RETR " + IntToStr(FMsgNum), Octets);
}

bool TPop3Client::Pipeline(const std::vector<String>& Commands, TPipelinedReplyEvent OnReply)
{
    std::vector<TOutgoing> lines;
    for (const String& command : Commands) {
        // A batch's replies change no state: a command whose reply would cannot be in one.
        const TPop3Command& entry = FindPop3Command(command);
        if (entry.StateAfter || entry.EndsSession)
            return Fail("-ERR " + Pop3Text::ShownCommandWord(command) + " changes the session: it cannot be pipelined");
        lines.push_back({command, Pop3Text::CommandEcho(command)});
    }
    if (lines.empty()) return true;
    if (FProtocolState < pop3Transaction && !LogIn()) return false;
    if (FProtocolState != pop3Transaction) return Fail("-ERR Pipelined commands invalid now");
    if (!SendLines(lines)) return false;
    for (size_t i = 0; i < Commands.size(); ++i) {
        TPipelinedReply reply;
        if (!PipelinedReply(Commands[i], reply)) return false;
        if (OnReply) OnReply(this, i, reply);
    }
    return true;
}

bool TPop3Client::PipelinedReply(const String& Command, TPipelinedReply& Reply)
{
    ReadResponse();
    Reply.Positive = ShowResponse();
    if (FTimedOut) return FailReceiveTimeout();
    // A reply lost, or perhaps cut short, with the connection: ShowResponse has said so.
    if (FWSocket->State() != wsConnected && (FLastResponse.empty() || FWSocket->TlsState() == wsTlsFailed))
        return false;
    Reply.Status = FLastResponse;
    Reply.RoundTrip = FLastRoundTrip;
    if (!Reply.Positive || !HasMultiLineReply(Command)) return true;
    return ReadDataOctets(Reply.Octets);
}
