// Receiving: raw receives and the line reader.
//
// A socket reads ahead into its own buffer in large receives (a stream as much as fits, a
// datagram whole), since every platform call is costly, and hands out lines and bytes from
// there. Readers see the bytes exactly as if they had stayed in the socket: in order, to whoever
// reads next, announced by the notifications the platform would have posted, and discarded
// with the connection.
#include "net/WSocket.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes left in the component's buffer are announced as the platform announces bytes left in
// the socket: by a posted FD_READ. Without an OnDataAvailable handler that notice does nothing,
// so a short timer on the hidden window stands in for it: a reader who takes line after line,
// with a pass of message processing after each, then pays no posted message per line, and a
// handler assigned later still hears of the bytes.
const UINT_PTR ReadNoticeTimer = 1;
const UINT ReadNoticeMs = 10;

}  // namespace

int TCustomWSocket::ReceiveData(void* Buffer, int BufferSize)
{
    // The handshake's records are its own.
    if (FTlsState == wsTlsHandshaking) {
        WSASetLastError(WSAEWOULDBLOCK);
        return Received(SOCKET_ERROR);
    }
    if (FReceived.Empty() && TlsActive() && !ReceiveTls()) {
        // Nothing whole has come yet, or the connection has ended.
        if (FSocketHandle == INVALID_SOCKET) return 0;
        WSASetLastError(WSAEWOULDBLOCK);
        return Received(SOCKET_ERROR);
    }
    if (!FReceived.Empty()) return TakeReceived(Buffer, BufferSize);
    return Received(recv(FSocketHandle, static_cast<char*>(Buffer), BufferSize, 0));
}

int TCustomWSocket::ReceiveDataFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen)
{
    if (!FReceived.Empty()) return TakeReceived(Buffer, BufferSize);
    return Received(recvfrom(FSocketHandle, static_cast<char*>(Buffer), BufferSize, 0,
                             reinterpret_cast<sockaddr*>(&From), &FromLen));
}

int TCustomWSocket::Received(int Result)
{
    if (Result < 0) FLastError = WSAGetLastError();
    else FReadCount += Result;
    return Result;
}

int TCustomWSocket::TakeReceived(void* Buffer, int BufferSize)
{
    int n = std::min(std::max(BufferSize, 0), FReceived.Size());
    std::memcpy(Buffer, FReceived.Data(), n);
    FReceived.Consume(n);
    FReadCount += n;
    AnnounceReceived();
    return n;
}

void TCustomWSocket::AnnounceReceived()
{
    if (!FReceived.Empty()) {
        if (FReadNoticeDue) return;
        FReadNoticeDue = true;
        if (OnDataAvailable) PostSelectEvent(FD_READ, 0);
        else SetTimer(FWindow->Handle(), ReadNoticeTimer, ReadNoticeMs, nullptr);
    } else if (FCloseHeld) {
        PostSelectEvent(FD_CLOSE, 0);
    }
}

void TCustomWSocket::HandleReadNotice()
{
    KillTimer(FWindow->Handle(), ReadNoticeTimer);
    FReadNoticeDue = false;
    if (FSocketHandle == INVALID_SOCKET || FNotifyPaused) return;
    HandleRead(0);
}

int32_t TCustomWSocket::RcvdCount()
{
    u_long waiting = 0;
    if (ioctlsocket(FSocketHandle, FIONREAD, &waiting) == SOCKET_ERROR) {
        ReportSocketError("ioctlSocket");
        return -1;
    }
    return FReceived.Size() + static_cast<int32_t>(waiting);
}

void TCustomWSocket::BeginLine(bool Raw)
{
    if (FLineMode) return;  // an unfinished line goes on, by the rules it began with
    FLineCount = 0;
    FRawLine.clear();
    FRawLineMode = Raw;
    FLineMode = true;
}

void TCustomWSocket::CollectLine()
{
    for (;;) {
        if (FSocketHandle == INVALID_SOCKET) {
            EndLine();
            return;
        }
        if (FReceived.Empty() && !ReceiveMore()) return;
        if (TakeLine()) {
            EndLine();
            AnnounceReceived();
            return;
        }
    }
}

bool TCustomWSocket::ReceiveMore()
{
    if (FState != wsConnected) return false;
    if (TlsActive()) return ReceiveTls();
    // As much of a stream as the buffer holds, or one whole datagram: the platform discards
    // whatever of a datagram a receive does not take.
    int received = recv(FSocketHandle, FReceived.Space(), TReceiveBuffer::Capacity, 0);
    const int error = received == SOCKET_ERROR ? WSAGetLastError() : 0;
    if (error == WSAEWOULDBLOCK) return false;
    if (received == 0 || error == WSAECONNRESET) {
        PeerClosed(static_cast<WORD>(error));
        return false;
    }
    if (received == SOCKET_ERROR) {
        ReportSocketError("ReadLine");
        return false;
    }
    FReceived.Filled(received);
    return true;
}

bool TCustomWSocket::TakeLine()
{
    if (FRawLineMode) return TakeRawLine();
    const char* data = FReceived.Data();
    const int available = FReceived.Size();
    int taken = 0;
    bool ended = false;
    bool full = false;
    while (taken < available) {
        char c = data[taken++];
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c == '\r') continue;
        FLine[FLineCount++] = c;
        // A full line ends as if an LF came; what follows begins the next line.
        if (FLineCount >= MaxLineLength) {
            ended = full = true;
            break;
        }
    }
    FReceived.Consume(taken);
    FReadCount += taken;
    if (full && OnLineTooLong) OnLineTooLong(this);
    return ended;
}

bool TCustomWSocket::TakeRawLine()
{
    const char* data = FReceived.Data();
    const int scan = std::min(FReceived.Size(), MaxRawLineLength - static_cast<int>(FRawLine.size()));
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', scan));
    const int taken = lf ? static_cast<int>(lf - data) + 1 : scan;
    FRawLine.append(data, taken);
    FReceived.Consume(taken);
    FReadCount += taken;
    if (lf) return true;
    if (static_cast<int>(FRawLine.size()) < MaxRawLineLength) return false;
    if (OnLineTooLong) OnLineTooLong(this);
    return true;
}

void TCustomWSocket::EndLine()
{
    FLineMode = false;
    FLineReady = true;
}

bool TCustomWSocket::WaitForLine(int Timeout, bool Raw, bool& Ended)
{
    Ended = false;
    if (!FMultiThreaded && !CheckWaitCtrl()) return false;
    // A line finished after an earlier read gave up on it is this one's.
    if (!FLineReady) {
        BeginLine(Raw);
        CollectLine();
    }
    WaitUntil(Timeout, &TCustomWSocket::LineOver);
    if (FLineReady) {
        FLineReady = false;
        Ended = true;
        AnnounceReceived();  // a close held back for the line may come now
    }
    return true;
}

void TCustomWSocket::ReadLine(int Timeout, String& Line)
{
    bool ended = false;
    if (!WaitForLine(Timeout, false, ended)) return;
    if (FRawLineMode) Line = FRawLine;
    else Line.assign(FLine, FLineCount);
}

bool TCustomWSocket::ReadRawLine(int Timeout, String& Line)
{
    Line.clear();
    bool ended = false;
    if (!WaitForLine(Timeout, true, ended)) return false;
    if (!FRawLineMode) Line.assign(FLine, FLineCount);
    else if (ended) Line.swap(FRawLine);
    else Line = FRawLine;  // the line goes on at the next read
    return ended && FRawLineMode && !Line.empty() && Line.back() == '\n';
}
