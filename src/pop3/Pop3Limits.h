// What the client takes from a server at most; passing a bound ends the session.
#pragma once

#include <cstddef>

struct TPop3Limits {
    size_t StatusLine = 64 * 1024;     // octets of one status line, greeting or SASL challenge, whole
    size_t CapaLines = 1000;           // lines of CAPA's listing
    size_t LanguageLines = 1000;       // lines of LANG's listing
    size_t DataLines = 0;              // lines of a multi-line reply read as lines; 0: no bound (the
                                       // events path streams without holding anything)
    size_t Octets = 64 * 1024 * 1024;  // octets of a multi-line reply read as octets (ceiling)
    int ReplyTimeOuts = 4;             // a reply as a whole may last this many TimeOuts
};
