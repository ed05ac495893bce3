// TLS on the client side of a stream connection: the handshake, run by the socket's own
// notifications inside the usual bounded waits; the certificate check; and the records that
// carry the bytes both ways. Readers and writers above see plain bytes, as over TCP.
#include "net/WSocket.h"

#include <cstring>

namespace {

// Ciphertext taken per receive: its plain text, with a record held over, fits the receive buffer.
const int CipherChunk = 65536;

}  // namespace

bool TCustomWSocket::BeginTls()
{
    FTls.reset(new TTlsSession(FHostText, FTlsVersions));
    String hello;
    if (!FTls->Start(hello)) {
        FailTls(FTls->ErrorText());
        return false;
    }
    SetTlsState(wsTlsHandshaking);
    SendBytes(hello.data(), static_cast<int>(hello.size()));
    return FTlsState == wsTlsHandshaking;
}

bool TCustomWSocket::StartTls(int Timeout)
{
    if (TlsActive()) return false;  // the session stays as it is
    if (FState == wsConnected && !FMultiThreaded && !CheckWaitCtrl()) return false;
    if (!BeginStartTls()) return false;
    if (!WaitUntil(Timeout, &TCustomWSocket::HandshakeOver))
        FailTls("the TLS handshake did not complete within " + IntToStr(Timeout) + " s");
    return TlsActive();
}

bool TCustomWSocket::BeginStartTls()
{
    if (TlsActive()) return false;
    if (FState != wsConnected || FSocketType != SOCK_STREAM) {
        SetTlsState(wsTlsFailed, "TLS needs a connected stream socket");
        return false;
    }
    // Plain text that came after the server's go-ahead would be read as if it came over TLS:
    // whoever wrote it into the connection would speak for the server.
    if (!FReceived.Empty()) {
        FailTls("plain text came after the go-ahead for TLS (" + IntToStr(FReceived.Size()) + " octets)");
        return false;
    }
    if (!BeginTls()) return false;
    // Records the server sent already are the handshake's.
    ContinueTlsHandshake();
    return FTlsState != wsTlsFailed;
}

void TCustomWSocket::ContinueTlsHandshake()
{
    if (FCipherSpace.empty()) FCipherSpace.resize(CipherChunk);
    while (FTlsState == wsTlsHandshaking) {
        int received = recv(FSocketHandle, FCipherSpace.data(), CipherChunk, 0);
        if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
        if (received <= 0) {
            FailTls("the server closed the connection during the TLS handshake");
            return;
        }
        String reply;
        TTlsSession::TResult result = FTls->Handshake(FCipherSpace.data(), received, reply);
        if (!reply.empty()) SendBytes(reply.data(), static_cast<int>(reply.size()));
        if (result == TTlsSession::tlsFailed) FailTls(FTls->ErrorText());
        else if (result == TTlsSession::tlsDone) TlsEstablished();
    }
}

void TCustomWSocket::TlsEstablished()
{
    TCertificateCheck check;
    const String caProblem = FTlsCAFile.empty() ? "" : check.UseCAFile(FTlsCAFile);
    const TCertificateVerdict verdict = caProblem.empty() ? check.Verify(FTls->PeerCertificate(), FHostText)
                                                          : TCertificateVerdict{TCertificateProblem::Other, caProblem};
    FTlsFacts = TlsFactsOf(*FTls);
    FTlsFacts.CertificateError = verdict.Text;
    FTlsFacts.CertificateProblem = verdict.Problem;
    FTlsFacts.ChainComplete = verdict.ChainComplete;
    if (verdict.Problem != TCertificateProblem::None &&
        (FTlsTrustedFingerprint.empty() || FTlsFacts.Fingerprint != FTlsTrustedFingerprint)) {
        FailTls("certificate refused: " + verdict.Text + " (SHA-256 " + FTlsFacts.Fingerprint + ")");
        return;
    }
    SetTlsState(wsTlsEstablished);
    // Records that came with the handshake's last one wait in the session for a reader.
    PostSelectEvent(FD_READ, 0);
    if (OnTlsEstablished) OnTlsEstablished(this);
    if (FState == wsConnecting) {
        MoveToState(wsConnected);
        FireSessionConnected(0);
    }
}

void TCustomWSocket::FailTls(const String& Why)
{
    SetTlsState(wsTlsFailed, Why);
    if (FSocketHandle != INVALID_SOCKET) Abort();
}

void TCustomWSocket::SetTlsState(TSocketTlsState NewState, const String& Why)
{
    if (NewState == wsTlsHandshaking) {
        FTlsHandshakeTime = -1;
        FTlsHandshakeClock.Start();
    } else if (NewState == wsTlsEstablished) {
        FTlsHandshakeTime = FTlsHandshakeClock.ElapsedMs();
    }
    FTlsState = NewState;
    FTlsError = Why;
}

bool TCustomWSocket::ReceiveTls()
{
    String plain, reply;
    // Records decrypted but held over come first; then as many receives as one record needs.
    TTlsSession::TResult result = FTls->Decrypt(nullptr, 0, plain, reply);
    int closeError = 0;
    while (plain.empty() && result == TTlsSession::tlsNeedMore) {
        int received = recv(FSocketHandle, FCipherSpace.data(), CipherChunk, 0);
        const int error = received == SOCKET_ERROR ? WSAGetLastError() : 0;
        if (error == WSAEWOULDBLOCK) return false;
        if (received == 0 || error == WSAECONNRESET) {
            // Without close_notify nobody can tell a finished session from one cut short.
            SetTlsState(wsTlsFailed, "The server closed the TLS connection without close_notify");
            result = TTlsSession::tlsClosed;
            closeError = error;
            break;
        }
        if (received == SOCKET_ERROR) {
            ReportSocketError("ReadLine");
            return false;
        }
        result = FTls->Decrypt(FCipherSpace.data(), received, plain, reply);
    }
    if (!reply.empty()) SendBytes(reply.data(), static_cast<int>(reply.size()));
    if (result == TTlsSession::tlsFailed) {
        SetTlsState(wsTlsFailed, FTls->ErrorText());
        result = TTlsSession::tlsClosed;
    }
    if (plain.empty()) {
        if (result == TTlsSession::tlsClosed) PeerClosed(static_cast<WORD>(closeError));
        return false;
    }
    std::memcpy(FReceived.Space(), plain.data(), plain.size());
    FReceived.Filled(static_cast<int>(plain.size()));
    return true;
}

String TCustomWSocket::TlsConnectionText() const
{
    return TlsActive() ? FTls->ConnectionText() : "";
}

String TCustomWSocket::TlsDescription() const
{
    if (!TlsActive()) return "";
    String text = FTls->ConnectionText();
    if (FTls->PeerCertificate()) text += "; " + CertificateText(FTls->PeerCertificate());
    return text;
}
