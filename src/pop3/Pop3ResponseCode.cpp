#include "pop3/Pop3ResponseCode.h"

namespace Pop3Text {

namespace {

struct TExplanation {
    const char* Code;
    const char* Text;
};

const TExplanation kExplanations[] = {
    {"IN-USE", "another session holds the mailbox (the server locks it while a client is logged in): end that "
               "session, or wait until the server drops it, and log in again"},
    {"LOGIN-DELAY", "the server lets this mailbox log in only so often: wait (CAPA's LOGIN-DELAY says how many "
                    "seconds) before the next log-in"},
    {"SYS/TEMP", "a passing fault on the server's side, not the user's: the same log-in may work later"},
    {"SYS/PERM", "a lasting fault on the server's side, not the user's: trying again will not help; tell the "
                 "server's administrators"},
    {"AUTH", "the server refused the credentials: the user name, password or token is wrong, or the account may "
             "not log in this way"},
    {"UTF8", "the message has UTF-8 in its header, which the server sends only in UTF-8 mode: connect again, send "
             "UTF8 before the log-in (when CAPA lists it), then ask again"},
};

}  // namespace

String ResponseCode(const String& reply)
{
    const size_t open = reply.find(' ');
    if (open == String::npos || open + 1 >= reply.size() || reply[open + 1] != '[') return "";
    const size_t close = reply.find(']', open + 2);
    if (close == String::npos) return "";
    return reply.substr(open + 2, close - open - 2);
}

String ResponseCodeExplanation(const String& code)
{
    for (const TExplanation& explanation : kExplanations)
        if (SameText(code, explanation.Code)) return explanation.Text;
    return "";
}

}  // namespace Pop3Text
