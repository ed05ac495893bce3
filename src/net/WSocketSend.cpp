// Sending: the queue of blocks that the platform drains as it can take more.
#include "net/WSocket.h"

#include <algorithm>
#include <cstring>

#include "classlib/Application.h"
#include "wait/Wait.h"

namespace {

// The most a stream socket offers the platform in one call.
const int SendChunk = 262144;

bool Drained(TBuffer& Block)
{
    int waiting;
    Block.PeekData(waiting);
    return waiting <= 0;
}

}  // namespace

int TCustomWSocket::Send(const void* Data, int Len)
{
    if (FState != wsConnected) {
        WSASetLastError(WSAENOTCONN);
        ReportSocketError("Send");
        return -1;
    }
    int accepted = std::max(Len, 0);
    if (TlsActive()) {
        const String records = FTls->Encrypt(static_cast<const char*>(Data), accepted);
        SendBytes(records.data(), static_cast<int>(records.size()));
    } else {
        SendBytes(static_cast<const char*>(Data), accepted);
    }
    return accepted;
}

void TCustomWSocket::SendBytes(const char* Data, int Len)
{
    FAllSent = false;
    const char* bytes = Data;
    int rest = Len;
    // With nothing queued ahead of them, a stream's bytes go to the platform at once, and
    // only what it does not take is queued.
    if (rest > 0 && FSocketType == SOCK_STREAM && NothingQueued()) {
        int sent = Transmit(bytes, rest);
        if (sent == SOCKET_ERROR) {
            int error = WSAGetLastError();
            QueueData(bytes, rest);
            WSASetLastError(error);
            ReportSocketError("TryToSend failed");
            return;
        }
        if (FSocketHandle == INVALID_SOCKET) return;  // the connection is gone
        bytes += sent;
        rest -= sent;
    }
    QueueData(bytes, rest);
    // Also after the platform has refused more: while the caller goes on sending, the other end
    // drains, and what the platform takes now need not be queued.
    TryToSend();
    // OnDataSent comes from the message loop, never from inside Send, once for every Send that
    // emptied the queue. Without a handler there is nobody to tell: one notice is enough.
    if (FAllSent && FSocketHandle != INVALID_SOCKET && (OnDataSent || !FWriteNoticePosted)) {
        FWriteNoticePosted = true;
        PostSelectEvent(FD_WRITE, 0);
    }
}

int TCustomWSocket::SendStr(const String& Str)
{
    return Send(Str.data(), static_cast<int>(Str.size()));
}

void TCustomWSocket::QueueData(const void* Data, int Len)
{
    if (Len < 1) return;
    if (FBufferList.empty()) FBufferList.emplace_back(new TBuffer(FBufferSize));
    auto* bytes = static_cast<const char*>(Data);
    for (;;) {
        int n = FBufferList.back()->Append(bytes, Len);
        if (n >= Len) return;
        bytes += n;
        Len -= n;
        FBufferList.emplace_back(new TBuffer(FBufferSize));
    }
}

void TCustomWSocket::TryToSend()
{
    if (FSocketHandle == INVALID_SOCKET) return;
    for (;;) {
        int len;
        const char* data = NextToSend(len);
        if (len <= 0) {
            // An empty queue counts as sent too.
            FAllSent = true;
            return;
        }
        int sent = Transmit(data, len);
        if (sent == SOCKET_ERROR) {
            ReportSocketError("TryToSend failed");
            return;
        }
        if (sent == 0) return;
        // After a partial send the platform posts no FD_WRITE: the next try either sends
        // more or reports "would block", after which it does.
        ConsumeSent(sent);
    }
}

int TCustomWSocket::Transmit(const char* Data, int Len)
{
    int sent = FSocketType == SOCK_DGRAM
                   ? sendto(FSocketHandle, Data, Len, FSendFlags, reinterpret_cast<const sockaddr*>(&FSockAddr),
                            sizeof FSockAddr)
                   : send(FSocketHandle, Data, Len, FSendFlags);
    FSendBlocked = sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
    if (sent != SOCKET_ERROR) return sent;
    int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return 0;  // the rest goes on the next FD_WRITE
    if (error == WSAECONNRESET || error == WSAENOTSOCK || error == WSAENOTCONN || error == WSAEINVAL) {
        Close();
        return 0;
    }
    WSASetLastError(error);
    return SOCKET_ERROR;
}

bool TCustomWSocket::NothingQueued()
{
    return FBufferList.empty() || (FBufferList.size() == 1 && Drained(*FBufferList.front()));
}

const char* TCustomWSocket::NextToSend(int& Len)
{
    // Staged bytes are still the first waiting ones: the queue only grows at its back.
    if (FStageEnd > FStagePos) {
        Len = FStageEnd - FStagePos;
        return FSendStage.data() + FStagePos;
    }
    // Sent blocks go, except the last, which is written again from its beginning.
    while (FBufferList.size() > 1 && Drained(*FBufferList.front())) FBufferList.pop_front();
    Len = 0;
    if (FBufferList.empty()) return nullptr;
    char* first = FBufferList.front()->PeekData(Len);
    // A datagram is one block; a stream offers the waiting bytes of many blocks in one call.
    if (FSocketType == SOCK_DGRAM || FBufferList.size() == 1) return first;
    FSendStage.resize(SendChunk);
    int staged = 0;
    for (auto& block : FBufferList) {
        int waiting;
        const char* p = block->PeekData(waiting);
        int n = std::min(waiting, SendChunk - staged);
        std::memcpy(FSendStage.data() + staged, p, n);
        staged += n;
        if (staged == SendChunk) break;
    }
    FStagePos = 0;
    FStageEnd = Len = staged;
    return FSendStage.data();
}

void TCustomWSocket::ConsumeSent(int Sent)
{
    if (FStageEnd > FStagePos) {
        FStagePos += Sent;
        if (FStagePos >= FStageEnd) FStagePos = FStageEnd = 0;
    }
    while (Sent > 0) {
        TBuffer& block = *FBufferList.front();
        Sent -= block.Consume(Sent);
        if (!Drained(block) || FBufferList.size() == 1) return;
        FBufferList.pop_front();
    }
}

// No modal wait: the user's clicks and keys go on reaching their windows while the queue drains.
// Each pass offers the platform more at once rather than waiting for its FD_WRITE.
void TCustomWSocket::FlushSend()
{
    if (FMultiThreaded) {
        while (!SendOver()) FlushPass();
        return;
    }
    if (!CheckWaitCtrl()) return;
    FWaitCtrl->SetCaption(IntToStr(FFlushTimeout));
    FWaitCtrl->SetVisible(true);
    FWaitCtrl->Start();
    // Stopped at the end however the loop ends (a time-out, an exception); a handler inside the
    // loop may have freed it.
    const auto stop = [this] {
        if (!FWaitCtrl) return;
        FWaitCtrl->Stop();
        FWaitCtrl->SetVisible(false);
    };
    try {
        while (FWaitCtrl && FWaitCtrl->Running() && !SendOver()) FlushPass();
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

void TCustomWSocket::FlushPass()
{
    TryToSend();
    // Refused for now: the pass waits for a message (the platform's FD_WRITE, the wait control's
    // tick, the user's input) rather than spinning, which on a busy machine takes the processor
    // from whoever drains the other end.
    const DWORD idleMs = FSendBlocked && !SendOver() ? 5 : 0;
    Application->ProcessMessagesOrIdle(idleMs, FMultiThreaded);
}

TSocketSendFlags TCustomWSocket::SendFlags()
{
    if (FSendFlags == 0) return wsSendNormal;
    if (FSendFlags == MSG_OOB) return wsSendUrgent;
    ReportError("Invalid internal SendFlags");
    return wsSendNormal;
}

void TCustomWSocket::SetSendFlags(TSocketSendFlags Value)
{
    switch (Value) {
    case wsSendNormal: FSendFlags = 0; break;
    case wsSendUrgent: FSendFlags = MSG_OOB; break;
    default: ReportError("Invalid SendFlags");
    }
}
