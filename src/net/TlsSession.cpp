#include "net/TlsSession.h"

#include <schannel.h>

#include <algorithm>
#include <vector>

namespace {

const ULONG ContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                           ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

// The record type of TLS alerts, in a record's first byte.
const char AlertRecord = 21;

SecBuffer Buffer(unsigned long type, void* data = nullptr, unsigned long size = 0)
{
    SecBuffer b;
    b.BufferType = type;
    b.pvBuffer = data;
    b.cbBuffer = size;
    return b;
}

// The platform's TLS, loaded when first used: under Wine the library starts WinSock as it
// loads, which a program that never speaks TLS should not have done to it.
PSecurityFunctionTableA Sspi()
{
    static const PSecurityFunctionTableA table = [] {
        HMODULE module = LoadLibraryA("secur32.dll");
        auto init = module ? reinterpret_cast<INIT_SECURITY_INTERFACE_A>(
                                 reinterpret_cast<void*>(GetProcAddress(module, "InitSecurityInterfaceA")))
                           : nullptr;
        return init ? init() : nullptr;
    }();
    return table;
}

String ProtocolName(DWORD protocol)
{
    if (protocol & SP_PROT_TLS1_3_CLIENT) return "TLS 1.3";
    if (protocol & SP_PROT_TLS1_2_CLIENT) return "TLS 1.2";
    if (protocol & SP_PROT_TLS1_1_CLIENT) return TlsVersionsText(TTlsVersions::Tls11);
    if (protocol & SP_PROT_TLS1_0_CLIENT) return TlsVersionsText(TTlsVersions::Tls10);
    return "protocol " + IntToStr(protocol);
}

// What the credentials enable, in the order tried: a platform without TLS 1.3 (Wine 8) refuses
// the pair, then takes 1.2 alone. Measured under Wine 8 (SChannel over GnuTLS) against openssl
// s_server limited to one version: SCHANNEL_CRED's grbitEnabledProtocols takes effect (TLS 1.0
// alone completes a handshake with a TLS 1.0 server only, 1.1 alone with a 1.1 server only);
// SCH_CREDENTIALS' grbitDisabledProtocols is ignored there (whatever the server offers is
// negotiated), so the older structure is the one used.
std::vector<DWORD> EnabledProtocols(TTlsVersions Versions)
{
    switch (Versions) {
    case TTlsVersions::Tls10: return {SP_PROT_TLS1_0_CLIENT};
    case TTlsVersions::Tls11: return {SP_PROT_TLS1_1_CLIENT};
    case TTlsVersions::Current: break;
    }
    return {SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT, SP_PROT_TLS1_2_CLIENT};
}

String CipherName(ALG_ID cipher, DWORD strength)
{
    switch (cipher) {
    case CALG_AES_128: return "AES 128";
    case CALG_AES_256: return "AES 256";
    case CALG_AES: return "AES " + IntToStr(strength);
    default: return "cipher " + IntToStr(cipher) + " " + IntToStr(strength);
    }
}

String ExchangeName(ALG_ID exchange)
{
    switch (exchange) {
    case CALG_ECDH: case CALG_ECDH_EPHEM: return "ECDHE";
    case CALG_DH_EPHEM: return "DHE";
    case CALG_RSA_KEYX: return "RSA";
    default: return "key exchange " + IntToStr(exchange);
    }
}

bool ConnectionInfo(const CtxtHandle& Context, bool HaveContext, SecPkgContext_ConnectionInfo& Info)
{
    auto* context = const_cast<CtxtHandle*>(&Context);
    return HaveContext && Sspi()->QueryContextAttributesA(context, SECPKG_ATTR_CONNECTION_INFO, &Info) == SEC_E_OK;
}

}  // namespace

String TlsVersionsText(TTlsVersions Versions)
{
    switch (Versions) {
    case TTlsVersions::Tls10: return "TLS 1.0";
    case TTlsVersions::Tls11: return "TLS 1.1";
    case TTlsVersions::Current: break;
    }
    return "TLS 1.2 or later";
}

TTlsSession::TTlsSession(const String& ServerName, TTlsVersions Versions) : FServerName(ServerName), FVersions(Versions)
{
}

TTlsSession::~TTlsSession()
{
    if (FPeerCertificate) CertFreeCertificateContext(FPeerCertificate);
    if (FHaveContext) Sspi()->DeleteSecurityContext(&FContext);
    if (FHaveCredentials) Sspi()->FreeCredentialsHandle(&FCredentials);
}

TTlsSession::TResult TTlsSession::Fail(const char* Step, SECURITY_STATUS Status)
{
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(Status), 0,
                   text, sizeof text, nullptr);
    String reason = Trim(text);
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(Status));
    FErrorText = String("TLS ") + Step + " failed (" + code + (reason.empty() ? "" : ": " + reason) + ")";
    return tlsFailed;
}

bool TTlsSession::Start(String& Output)
{
    if (!Sspi()) {
        FErrorText = "TLS is not available: the platform's secur32.dll cannot be loaded";
        return false;
    }
    SECURITY_STATUS status = SEC_E_UNSUPPORTED_FUNCTION;
    for (DWORD protocols : EnabledProtocols(FVersions)) {
        SCHANNEL_CRED cred = {};
        cred.dwVersion = SCHANNEL_CRED_VERSION;
        cred.grbitEnabledProtocols = protocols;
        // The certificate is judged by the caller, against the name the user typed.
        cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        status = Sspi()->AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                                   nullptr, &cred, nullptr, nullptr, &FCredentials, nullptr);
        if (status == SEC_E_OK) break;
    }
    if (status != SEC_E_OK) {
        Fail("set-up", status);
        return false;
    }
    FHaveCredentials = true;

    SecBuffer out[1] = {Buffer(SECBUFFER_TOKEN)};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
    ULONG attributes = 0;
    status = Sspi()->InitializeSecurityContextA(&FCredentials, nullptr, const_cast<char*>(FServerName.c_str()),
                                                ContextFlags, 0, 0, nullptr, 0, &FContext, &outDesc, &attributes,
                                                nullptr);
    if (status != SEC_I_CONTINUE_NEEDED) {
        Fail("handshake", status);
        return false;
    }
    FHaveContext = true;
    TakeTokens(outDesc, Output);
    return true;
}

void TTlsSession::TakeTokens(SecBufferDesc& Out, String& Output)
{
    for (unsigned long i = 0; i < Out.cBuffers; ++i) {
        SecBuffer& b = Out.pBuffers[i];
        if (b.pvBuffer && b.cbBuffer) Output.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
        if (b.pvBuffer) Sspi()->FreeContextBuffer(b.pvBuffer);
        b.pvBuffer = nullptr;
    }
}

TTlsSession::TResult TTlsSession::Handshake(const char* Data, int Len, String& Output)
{
    FIncoming.append(Data, Len);
    return ContinueHandshake(Output);
}

TTlsSession::TResult TTlsSession::ContinueHandshake(String& Output)
{
    // A TLS record begins with its type (20 to 23) and major version 3; anything else would
    // only have the platform wait for the rest of a record that never comes.
    const auto byte = [this](size_t i) { return static_cast<unsigned char>(FIncoming[i]); };
    if ((!FIncoming.empty() && (byte(0) < 20 || byte(0) > 23)) || (FIncoming.size() > 1 && byte(1) != 3)) {
        String start = FIncoming.substr(0, std::min<size_t>(FIncoming.size(), 40));
        for (char& c : start)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        FErrorText = "TLS handshake failed: the server does not answer in TLS (it sent \"" + TrimRight(start) + "\")";
        return tlsFailed;
    }
    while (!FIncoming.empty()) {
        SecBuffer in[2] = {Buffer(SECBUFFER_TOKEN, &FIncoming[0], static_cast<unsigned long>(FIncoming.size())),
                           Buffer(SECBUFFER_EMPTY)};
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
        SecBuffer out[2] = {Buffer(SECBUFFER_TOKEN), Buffer(SECBUFFER_ALERT)};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 2, out};
        ULONG attributes = 0;
        SECURITY_STATUS status = Sspi()->InitializeSecurityContextA(&FCredentials, &FContext, nullptr, ContextFlags,
                                                                    0, 0, &inDesc, 0, nullptr, &outDesc, &attributes,
                                                                    nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) return tlsNeedMore;
        TakeTokens(outDesc, Output);
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) return Fail("handshake", status);
        // What the platform did not read belongs to the next record.
        size_t extra = in[1].BufferType == SECBUFFER_EXTRA ? in[1].cbBuffer : 0;
        FIncoming.erase(0, FIncoming.size() - extra);
        if (status == SEC_E_OK) {
            FEstablished = true;
            status = Sspi()->QueryContextAttributesA(&FContext, SECPKG_ATTR_STREAM_SIZES, &FSizes);
            if (status != SEC_E_OK) return Fail("handshake", status);
            Sspi()->QueryContextAttributesA(&FContext, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &FPeerCertificate);
            return tlsDone;
        }
    }
    return tlsNeedMore;
}

TTlsSession::TResult TTlsSession::Decrypt(const char* Data, int Len, String& Plain, String& Output)
{
    // The end stays the end, also for a reader who took the records that came before it.
    if (FPeerClosed) return tlsClosed;
    FIncoming.append(Data, Len);
    while (!FIncoming.empty()) {
        SecBuffer buffers[4] = {Buffer(SECBUFFER_DATA, &FIncoming[0], static_cast<unsigned long>(FIncoming.size())),
                                Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY)};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        const bool alert = FIncoming[0] == AlertRecord;
        SECURITY_STATUS status = Sspi()->DecryptMessage(&FContext, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) return tlsNeedMore;
        // Windows tells of close_notify with SEC_I_CONTEXT_EXPIRED; Wine takes in the alert
        // without a word. After the handshake the peer's alerts end the session either way.
        if (status == SEC_I_CONTEXT_EXPIRED || (status == SEC_E_OK && alert)) {
            FIncoming.clear();
            FPeerClosed = true;
            return tlsClosed;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE) return Fail("receive", status);
        size_t extra = 0;
        for (SecBuffer& b : buffers) {
            if (b.BufferType == SECBUFFER_DATA && b.cbBuffer)
                Plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
            if (b.BufferType == SECBUFFER_EXTRA) extra = b.cbBuffer;
        }
        FIncoming.erase(0, FIncoming.size() - extra);
        if (status == SEC_I_RENEGOTIATE) {
            // A handshake message after the handshake (TLS 1.3 session tickets, key updates).
            FEstablished = false;
            TResult r = ContinueHandshake(Output);
            if (r == tlsFailed) return r;
            FEstablished = true;
        }
    }
    return tlsNeedMore;
}

String TTlsSession::Encrypt(const char* Data, int Len)
{
    String records;
    String message;
    while (Len > 0) {
        const int chunk = std::min<int>(Len, static_cast<int>(FSizes.cbMaximumMessage));
        message.assign(FSizes.cbHeader, '\0');
        message.append(Data, chunk);
        message.append(FSizes.cbTrailer, '\0');
        SecBuffer buffers[4] = {Buffer(SECBUFFER_STREAM_HEADER, &message[0], FSizes.cbHeader),
                                Buffer(SECBUFFER_DATA, &message[FSizes.cbHeader], static_cast<unsigned long>(chunk)),
                                Buffer(SECBUFFER_STREAM_TRAILER, &message[FSizes.cbHeader + chunk], FSizes.cbTrailer),
                                Buffer(SECBUFFER_EMPTY)};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        if (Sspi()->EncryptMessage(&FContext, 0, &desc, 0) != SEC_E_OK) break;
        records.append(message.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
        Data += chunk;
        Len -= chunk;
    }
    return records;
}

String TTlsSession::Shutdown()
{
    if (!FHaveContext) return "";
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer in[1] = {Buffer(SECBUFFER_TOKEN, &type, sizeof type)};
    SecBufferDesc inDesc = {SECBUFFER_VERSION, 1, in};
    if (Sspi()->ApplyControlToken(&FContext, &inDesc) != SEC_E_OK) return "";
    SecBuffer out[1] = {Buffer(SECBUFFER_TOKEN)};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
    ULONG attributes = 0;
    String output;
    Sspi()->InitializeSecurityContextA(&FCredentials, &FContext, nullptr, ContextFlags, 0, 0, nullptr, 0, nullptr,
                                       &outDesc, &attributes, nullptr);
    TakeTokens(outDesc, output);
    FEstablished = false;
    return output;
}

String TTlsSession::ProtocolText() const
{
    SecPkgContext_ConnectionInfo info = {};
    return ConnectionInfo(FContext, FHaveContext, info) ? ProtocolName(info.dwProtocol) : "";
}

String TTlsSession::CipherText() const
{
    SecPkgContext_ConnectionInfo info = {};
    return ConnectionInfo(FContext, FHaveContext, info) ? CipherName(info.aiCipher, info.dwCipherStrength) + ", " + ExchangeName(info.aiExch) : "";
}

String TTlsSession::ConnectionText() const
{
    const String protocol = ProtocolText();
    return protocol.empty() ? "TLS" : protocol + ", " + CipherText();
}
