// The asynchronous host look-up: one pending look-up per component, answered on the owning
// thread as WM_LOOKUP_DONE.
//
// The platform fills the host entry from a thread of its own, so each look-up gets a block of
// its own: a replaced or cancelled look-up may still be answered late, and its answer must
// neither land in the block a newer look-up is read from nor in freed memory.
#include "net/WSocket.h"

#include <cstring>

namespace {

// What the platform writes: the official name, the aliases and the addresses, with their lists.
const int LookupBufferSize = 1025;

void CollectAddresses(const hostent& Entry, TStrings& List)
{
    for (char** address = Entry.h_addr_list; *address; ++address) {
        in_addr a;
        std::memcpy(&a, *address, sizeof a);
        List.Add(inet_ntoa(a));
    }
}

}  // namespace

void TCustomWSocket::LookupHost(const String& HostName)
{
    if (HostName.empty()) {
        ReportError("DNS lookup: invalid host name.");
        FireDnsLookupDone(WSAEINVAL);
        return;
    }
    if (FLookupHandle) {
        WSACancelAsyncRequest(FLookupHandle);
        SetLookupAside();
    }
    FDnsResult.clear();
    FDnsResultList->Clear();
    in_addr address;
    address.s_addr = inet_addr(HostName.c_str());
    if (address.s_addr != INADDR_NONE) {
        FDnsResult = inet_ntoa(address);
        FireDnsLookupDone(0);
        return;
    }
    std::unique_ptr<char[]> block(new char[LookupBufferSize]);
    FLookupHandle = WSAAsyncGetHostByName(FWindow->Handle(), WM_LOOKUP_DONE, HostName.c_str(), block.get(),
                                          LookupBufferSize);
    if (!FLookupHandle) {
        ReportErrorFmt("%s: can't start DNS lookup, error #%d", {HostName, WSAGetLastError()});
        return;
    }
    FLookupBuffer = std::move(block);
}

void TCustomWSocket::CancelLookup()
{
    if (!FLookupHandle) return;
    if (WSACancelAsyncRequest(FLookupHandle) != 0) {
        ReportSocketError("WSACancelAsyncRequest");
        return;
    }
    SetLookupAside();
    if (!IsDestroying()) FireDnsLookupDone(WSAEINTR);
}

void TCustomWSocket::SetLookupAside()
{
    FCancelledLookups.Add(FLookupHandle, FLookupBuffer.release());
    FLookupHandle = nullptr;
}

void TCustomWSocket::HandleLookupDone(TMessage& Record)
{
    auto task = reinterpret_cast<HANDLE>(Record.WParam);
    // An answer to a cancelled or replaced look-up is dropped.
    if (!FLookupHandle || task != FLookupHandle) {
        FCancelledLookups.Answered(task);
        return;
    }
    std::unique_ptr<char[]> entry = std::move(FLookupBuffer);
    FLookupHandle = nullptr;
    WORD error = WSAGETASYNCERROR(Record.LParam);
    if (error == 0) {
        CollectAddresses(*reinterpret_cast<const hostent*>(entry.get()), *FDnsResultList);
        if (FDnsResultList->Count() > 0) FDnsResult = FDnsResultList->Get(0);
    }
    FireDnsLookupDone(error);
}
