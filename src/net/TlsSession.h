// One TLS client session over the platform's own TLS (SChannel): the handshake, then records
// in both directions. It only turns bytes into bytes; whoever owns the connection gives it what
// arrives and sends what it hands back.
#pragma once

#define SECURITY_WIN32
#include <windows.h>
#include <wincrypt.h>
#include <security.h>

#include "classlib/SysUtils.h"
#include "net/TlsVersions.h"

class TTlsSession {
public:
    enum TResult {
        tlsNeedMore,  // a record is not complete yet: feed more bytes
        tlsDone,      // the handshake is complete
        tlsClosed,    // the peer ended the session (close_notify)
        tlsFailed,    // see ErrorText
    };

    // ServerName goes out as SNI; the certificate is not judged here (see TlsCertificate.h).
    explicit TTlsSession(const String& ServerName, TTlsVersions Versions = TTlsVersions::Current);
    ~TTlsSession();
    TTlsSession(const TTlsSession&) = delete;
    TTlsSession& operator=(const TTlsSession&) = delete;

    // Begins the handshake: false, with ErrorText, when the platform refuses. Output gets the
    // bytes to send.
    bool Start(String& Output);
    // Takes bytes from the peer while the handshake runs; Output gets bytes to send. Bytes that
    // arrive after the handshake's last record stay for Decrypt.
    TResult Handshake(const char* Data, int Len, String& Output);
    // Takes bytes from the peer and appends the plain text of every complete record to Plain;
    // Output gets bytes to send, when the peer asks for any. Once the peer's close_notify has
    // come, tlsClosed, also with the plain text of the records before it.
    TResult Decrypt(const char* Data, int Len, String& Plain, String& Output);
    // The records that carry these bytes.
    String Encrypt(const char* Data, int Len);
    // The close_notify alert to send before closing the connection.
    String Shutdown();

    bool Established() const { return FEstablished; }
    const String& ErrorText() const { return FErrorText; }
    // The server's certificate, with the other certificates it sent in its store; owned here.
    PCCERT_CONTEXT PeerCertificate() const { return FPeerCertificate; }
    // "TLS 1.2"
    String ProtocolText() const;
    // "AES 256, ECDHE": the cipher and the key exchange.
    String CipherText() const;
    // "TLS 1.2, AES 256, ECDHE" for the transcript.
    String ConnectionText() const;

private:
    TResult Fail(const char* Step, SECURITY_STATUS Status);
    TResult ContinueHandshake(String& Output);
    void TakeTokens(SecBufferDesc& Out, String& Output);

    String FServerName;
    TTlsVersions FVersions;
    CredHandle FCredentials = {};
    CtxtHandle FContext = {};
    bool FHaveCredentials = false;
    bool FHaveContext = false;
    bool FEstablished = false;
    SecPkgContext_StreamSizes FSizes = {};
    String FIncoming;  // bytes from the peer not yet part of a complete record
    bool FPeerClosed = false;  // the peer's close_notify has come
    PCCERT_CONTEXT FPeerCertificate = nullptr;
    String FErrorText;
};
