// What a user types in the server field: a host name as always, or a POP3 URL that also says
// how the session is protected and on which port.
#pragma once

#include "classlib/SysUtils.h"
#include "pop3/Pop3Cli.h"

struct TServerAddress {
    String Host;
    String Port;  // empty: the client's own (the stored service)
    TPop3Security Security = pop3Plain;
    bool Url = false;  // typed as pop3:// or pop3s://, or as a bracketed address
};

// "pop3s://host[:port]": TLS from the first byte, port 995 unless given; "pop3://host[:port]":
// plain text, the service "pop3" unless given; "[address]" and "[address]:port" (how an IPv6
// address is written with a port) as "pop3://" would take them; anything else is a host name,
// taken as typed.
TServerAddress ParseServerAddress(const String& Typed);
