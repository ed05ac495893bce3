// A socket address of either family (IPv4 or IPv6), and the conversions between addresses,
// their texts and host names that the socket component and its users share.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

#include "classlib/SysUtils.h"

struct TSocketAddress {
    sockaddr_storage Storage = {};
    int Length = 0;

    int Family() const { return Storage.ss_family; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&Storage); }
    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&Storage); }
    // The port in network order.
    void SetPort(u_short Port);
    // "127.0.0.1" or "2001:db8::1", without the port; "" for an empty address.
    String Text() const;
};

// An address written as IPv6 ("::1", "2001:db8::1"), without brackets; false for anything else.
bool ParseIPv6Literal(const String& Text, TSocketAddress& Address);
// Every address of Host (a name or a literal of either family) for a TCP connection, in the
// order the platform's resolver gives them; 0 or the WinSock error of the look-up.
int ResolveAddresses(const String& Host, std::vector<TSocketAddress>& Addresses);
