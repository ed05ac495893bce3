#include "pop3/Pop3Commands.h"

#include "pop3/Pop3Text.h"

namespace {

using R = TPop3Reply;

const TPop3Command Commands[] = {
    {"USER", R::SingleLine, pop3WaitingPass, false},
    {"PASS", R::SingleLine, pop3Transaction, false},
    {"APOP", R::SingleLine, pop3Transaction, false},
    // Its "+ ..." challenges are answered inside the exchange; this is its final status reply.
    {"AUTH", R::SingleLine, pop3Transaction, false, true},
    {"STLS", R::SingleLine, std::nullopt, false},
    {"CAPA", R::MultiLine, std::nullopt, false},
    {"UTF8", R::SingleLine, std::nullopt, false, false, true},
    {"LANG", R::MultiLineWithoutArgument, std::nullopt, false},
    {"STAT", R::SingleLine, std::nullopt, false},
    {"LIST", R::MultiLineWithoutArgument, std::nullopt, false},
    {"UIDL", R::MultiLineWithoutArgument, std::nullopt, false},
    {"TOP", R::MultiLine, std::nullopt, false},
    {"RETR", R::MultiLine, std::nullopt, false},
    {"DELE", R::SingleLine, std::nullopt, false},
    {"NOOP", R::SingleLine, std::nullopt, false},
    {"RSET", R::SingleLine, std::nullopt, false},
    {"QUIT", R::SingleLine, pop3Disconnected, true},
};

const TPop3Command Unknown = {"", R::SingleLine, std::nullopt, false};

}  // namespace

TPop3CommandLine LookUpPop3Command(const String& line)
{
    const Pop3Text::TCommandWord word = Pop3Text::FindCommandWord(line);
    const TPop3Command* found = &Unknown;
    for (const TPop3Command& command : Commands)
        if (word.Upper == command.Word) found = &command;
    const bool multiLine = found->Reply == R::MultiLine ||
                           (found->Reply == R::MultiLineWithoutArgument && !word.HasArguments);
    return {*found, multiLine, Pop3Text::CommandEcho(line, word), word.Shown};
}
