#include "net/SocketAddress.h"

#include <cstring>

void TSocketAddress::SetPort(u_short Port)
{
    if (Family() == AF_INET6) reinterpret_cast<sockaddr_in6&>(Storage).sin6_port = Port;
    else reinterpret_cast<sockaddr_in&>(Storage).sin_port = Port;
}

String TSocketAddress::Text() const
{
    // An IPv4 client of a listener on both families comes as "::ffff:127.0.0.1": it is an IPv4 one.
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(Storage);
    if (Family() == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
        TSocketAddress v4;
        auto& in = reinterpret_cast<sockaddr_in&>(v4.Storage);
        in.sin_family = AF_INET;
        std::memcpy(&in.sin_addr, &v6.sin6_addr.s6_addr[12], sizeof in.sin_addr);
        v4.Length = sizeof in;
        return v4.Text();
    }
    char host[NI_MAXHOST] = {};
    if (Length <= 0 || getnameinfo(Get(), Length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return "";
    return host;
}

namespace {

int Resolve(const String& Host, int Flags, std::vector<TSocketAddress>& Addresses)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = Flags;
    addrinfo* found = nullptr;
    if (int error = getaddrinfo(Host.c_str(), nullptr, &hints, &found)) return error;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        TSocketAddress address;
        std::memcpy(&address.Storage, a->ai_addr, a->ai_addrlen);
        address.Length = static_cast<int>(a->ai_addrlen);
        Addresses.push_back(address);
    }
    freeaddrinfo(found);
    return Addresses.empty() ? WSANO_DATA : 0;
}

}  // namespace

bool ParseIPv6Literal(const String& Text, TSocketAddress& Address)
{
    if (Text.find(':') == String::npos) return false;
    std::vector<TSocketAddress> found;
    if (Resolve(Text, AI_NUMERICHOST, found) != 0 || found.front().Family() != AF_INET6) return false;
    Address = found.front();
    return true;
}

int ResolveAddresses(const String& Host, std::vector<TSocketAddress>& Addresses)
{
    Addresses.clear();
    return Resolve(Host, 0, Addresses);
}
