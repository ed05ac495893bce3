#include "app/ServerAddress.h"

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

}  // namespace

TServerAddress ParseServerAddress(const String& Typed)
{
    TServerAddress address;
    const bool tls = HasScheme(Typed, "pop3s://");
    if (!tls && !HasScheme(Typed, "pop3://")) {
        address.Host = Typed;
        return address;
    }
    address.Url = true;
    address.Security = tls ? pop3Tls : pop3Plain;
    String rest = Typed.substr(tls ? 8 : 7);
    // A trailing "/" is how URLs are often written; nothing may follow it here.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t colon = rest.rfind(':');
    address.Host = rest.substr(0, colon);
    address.Port = colon == String::npos ? (tls ? "995" : "pop3") : rest.substr(colon + 1);
    return address;
}
