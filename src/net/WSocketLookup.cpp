// The asynchronous host look-up: one pending look-up per component, answered on the owning
// thread as WM_LOOKUP_DONE with every address of the name, IPv6 and IPv4 (HostLookup.h).
#include "net/WSocket.h"

void TCustomWSocket::LookupHost(const String& HostName)
{
    if (HostName.empty()) {
        ReportError("DNS lookup: invalid host name.");
        FireDnsLookupDone(WSAEINVAL);
        return;
    }
    // A replaced look-up still answers; its task number no longer matches.
    FLookupTask = 0;
    FLookupAnswer.reset();
    FDnsResult.clear();
    FDnsResultList->Clear();
    in_addr address;
    address.s_addr = inet_addr(HostName.c_str());
    TSocketAddress v6;
    if (address.s_addr != INADDR_NONE || ParseIPv6Literal(HostName, v6)) {
        FDnsResult = address.s_addr != INADDR_NONE ? String(inet_ntoa(address)) : v6.Text();
        FireDnsLookupDone(0);
        return;
    }
    FLookupTask = StartHostLookup(FWindow->Handle(), WM_LOOKUP_DONE, HostName, FLookupAnswer);
    if (!FLookupTask) ReportErrorFmt("%s: can't start DNS lookup, error #%d", {HostName, WSAGetLastError()});
}

void TCustomWSocket::CancelLookup()
{
    if (!FLookupTask) return;
    FLookupTask = 0;
    FLookupAnswer.reset();
    if (!IsDestroying()) FireDnsLookupDone(WSAEINTR);
}

void TCustomWSocket::HandleLookupDone(TMessage& Record)
{
    // An answer to a cancelled or replaced look-up is dropped.
    if (!FLookupTask || Record.WParam != FLookupTask) return;
    std::shared_ptr<THostLookupAnswer> answer = std::move(FLookupAnswer);
    FLookupTask = 0;
    WORD error = WSAGETASYNCERROR(Record.LParam);
    if (error == 0) {
        for (const String& a : answer->Addresses) FDnsResultList->Add(a);
        if (FDnsResultList->Count() > 0) FDnsResult = FDnsResultList->Get(0);
    }
    FireDnsLookupDone(error);
}
