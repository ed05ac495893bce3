#include "pop3/ServerAddress.h"

#include <cctype>

namespace {

// Whether Text begins with Scheme, in either case.
bool HasScheme(const String& Text, const String& Scheme)
{
    if (Text.size() < Scheme.size()) return false;
    for (size_t i = 0; i < Scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(Text[i])) != Scheme[i]) return false;
    return true;
}

// "[address]" or "[address]:port", the part of a URL after its scheme or typed on its own: the
// brackets set an IPv6 address apart from the port. Returns false for anything else.
bool SplitBracketed(const String& Text, TServerAddress& Address)
{
    const size_t close = Text.find(']');
    if (Text.empty() || Text[0] != '[' || close == String::npos) return false;
    const String after = Text.substr(close + 1);
    if (!after.empty() && (after[0] != ':' || after.size() == 1)) return false;
    Address.Host = Text.substr(1, close - 1);
    if (!after.empty()) Address.Port = after.substr(1);
    return true;
}

}  // namespace

TServerAddress ParseServerAddress(const String& Typed)
{
    TServerAddress address;
    const bool tls = HasScheme(Typed, "pop3s://");
    if (!tls && !HasScheme(Typed, "pop3://")) {
        // A bracketed address is the URL's own form, so it is taken as "pop3://" would be.
        address.Url = SplitBracketed(Typed, address);
        if (!address.Url) address.Host = Typed;
        else if (address.Port.empty()) address.Port = "pop3";
        return address;
    }
    address.Url = true;
    address.Security = tls ? pop3Tls : pop3Plain;
    String rest = Typed.substr(tls ? 8 : 7);
    // A trailing "/" is how URLs are often written; nothing may follow it here.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const String defaultPort = tls ? "995" : "pop3";
    if (SplitBracketed(rest, address)) {
        if (address.Port.empty()) address.Port = defaultPort;
        return address;
    }
    const size_t colon = rest.rfind(':');
    address.Host = rest.substr(0, colon);
    address.Port = colon == String::npos ? defaultPort : rest.substr(colon + 1);
    return address;
}
