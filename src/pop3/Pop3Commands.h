// What the client knows of each POP3 command, written once: the named operations and a line
// typed by a user go through the same entries.
#pragma once

#include <cstdint>
#include <optional>

#include "classlib/SysUtils.h"

enum TPop3State : uint8_t {
    pop3Disconnected,
    pop3WaitingUser,
    pop3WaitingPass,
    pop3Transaction,
    pop3Update,  // QUIT sent from the transaction state, its reply awaited
};

// Which replies are multi-line when positive.
enum class TPop3Reply : uint8_t {
    SingleLine,
    MultiLine,
    MultiLineWithoutArgument,  // LIST and UIDL: one line for one message, a listing for all;
                               // LANG: one line for a language chosen, the listing of all
};

struct TPop3Command {
    const char* Word;
    TPop3Reply Reply;
    std::optional<TPop3State> StateAfter;  // after a positive reply; none: the state stays
    bool EndsSession;                      // the connection closes after the reply, whatever it says
    bool Challenges = false;               // a "+" reply is a SASL challenge, not the verdict
    bool EntersUtf8Mode = false;           // after a positive reply both sides send UTF-8 (RFC 6856)
};

// A command line read once: its entry in the table (by its first word, in any case; a word the
// table does not hold gets a single-line reply that changes nothing), and what the client needs
// to send it and read its reply.
struct TPop3CommandLine {
    const TPop3Command& Command;
    bool MultiLineReply;  // the server answers with a multi-line response when it agrees
    String Echo;          // the line as the transcript shows it
    String Shown;         // its first word as typed: all that an error may name of it
};
TPop3CommandLine LookUpPop3Command(const String& line);
