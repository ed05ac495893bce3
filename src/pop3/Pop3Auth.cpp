// TPop3Client's log-in by SASL (RFC 5034), and the choice of the log-in that commands run by
// themselves.
#include "pop3/Pop3Cli.h"

#include "crypto/Encoding.h"
#include "net/WSocket.h"
#include "pop3/Pop3Text.h"
#include "sasl/SaslMechanism.h"

namespace {

struct TMethodInfo {
    const char* Text;
    const char* Mechanism;  // "" for the methods that name none
};
// In the order of TPop3LogInMethod.
const TMethodInfo kMethods[] = {
    {"USER/PASS", ""},
    {"APOP", ""},
    {"PLAIN", "PLAIN"},
    {"LOGIN", "LOGIN"},
    {"CRAM-MD5", "CRAM-MD5"},
    {"SCRAM-SHA-1", "SCRAM-SHA-1"},
    {"SCRAM-SHA-256", "SCRAM-SHA-256"},
    {"XOAUTH2", "XOAUTH2"},
    {"OAUTHBEARER", "OAUTHBEARER"},
    {"Automatic", ""},
};
static_assert(sizeof kMethods / sizeof kMethods[0] == pop3Automatic + 1, "one entry a log-in method");

// A message's base64 in the transcript, "****" when it holds a secret, with its text beside it.
String Shown(const String& encoded, const TSaslMessage& message)
{
    String line = message.Secret ? "****" : encoded;
    if (!message.Shown.empty()) line += " (" + message.Shown + ")";
    return line;
}

// The mechanisms CAPA's "SASL" lines list, separated by blanks, or "".
String OfferedSasl(const TStringList& capabilities)
{
    String offered;
    for (int i = 0; i < capabilities.Count(); ++i)
        for (const String& mechanism : Pop3Text::SaslMechanisms(capabilities.Get(i)))
            offered += (offered.empty() ? "" : " ") + mechanism;
    return offered;
}

}  // namespace

String Pop3LogInMethodText(TPop3LogInMethod Method)
{
    return kMethods[Method].Text;
}

bool Pop3LogInMethodByName(const String& Name, TPop3LogInMethod& Method)
{
    for (int m = 0; m <= pop3Automatic; ++m) {
        const auto method = static_cast<TPop3LogInMethod>(m);
        if (SameText(Name, Pop3LogInMethodText(method)) || (method == pop3UserPass && SameText(Name, "USER"))) {
            Method = method;
            return true;
        }
    }
    return false;
}

bool TPop3Client::LogIn()
{
    switch (FLogInMethod) {
    case pop3UserPass: return Pass();
    case pop3Apop: return Apop();
    case pop3Automatic: break;
    default: return Auth();
    }
    if (FProtocolState >= pop3WaitingPass) return Pass();  // USER was accepted already
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    if (FCapabilities.Count() == 0) Capa();  // a server without CAPA offers no SASL
    if (FProtocolState == pop3Disconnected) return false;
    return OfferedSasl(FCapabilities).empty() ? Pass() : Auth();
}

bool TPop3Client::Auth()
{
    if (FProtocolState >= pop3WaitingPass) return Fail(TPop3Failure::Local, "-ERR AUTH command invalid now");
    if (FProtocolState == pop3Disconnected && !Connect()) return false;
    const String named = kMethods[FLogInMethod].Mechanism;
    const String mechanism = named.empty() ? AutomaticMechanism() : named;
    return !mechanism.empty() && AuthWith(mechanism);
}

String TPop3Client::AutomaticMechanism()
{
    if (FCapabilities.Count() == 0 && !Capa()) {
        if (FProtocolState != pop3Disconnected)
            Fail(TPop3Failure::ErrReply, "-ERR The server does not answer CAPA: its SASL mechanisms are unknown");
        return "";
    }
    const String offered = OfferedSasl(FCapabilities);
    if (offered.empty()) {
        Fail(TPop3Failure::Local, "-ERR The server lists no SASL mechanism in its capabilities");
        return "";
    }
    const String chosen = ChooseSaslMechanism(offered, !Trim(FToken).empty(), FWSocket->TlsActive());
    if (chosen.empty())
        Fail(TPop3Failure::Local, "-ERR None of the server's SASL mechanisms (" + offered +
                                      ") is chosen automatically here: PLAIN and LOGIN only over TLS, XOAUTH2 and "
                                      "OAUTHBEARER only with a token; name one as the log-in method");
    return chosen;
}

TSaslCredentials Pop3SaslCredentials(const String& UserName, const String& PassWord, const String& Token,
                                     const String& AuthorizationId)
{
    return {Utf8Encode(Trim(UserName)), Utf8Encode(Trim(PassWord)), Trim(Token), Utf8Encode(Trim(AuthorizationId))};
}

bool TPop3Client::AuthWith(const String& Mechanism)
{
    if (SaslNeedsToken(Mechanism) && Trim(FToken).empty())
        return Fail(TPop3Failure::Local, "-ERR " + Mechanism + " logs in with a token, and none was given");
    const std::unique_ptr<TSaslMechanism> mechanism =
        CreateSaslMechanism(Mechanism, Pop3SaslCredentials(FUserName, FPassWord, FToken, FAuthorizationId));
    if (!mechanism) return Fail(TPop3Failure::Local, "-ERR The platform cannot give " + Mechanism + " a random nonce");
    return AuthExchange(*mechanism);
}

bool TPop3Client::AuthExchange(TSaslMechanism& Mechanism)
{
    const String command = "AUTH " + Mechanism.Name();
    TSaslExchange exchange{Mechanism, "> " + command, {}, false};
    if (!Mechanism.HasInitialResponse()) return Command(command, {}, &exchange);
    exchange.Initial = Mechanism.InitialResponse();
    const String encoded = exchange.Initial.Data.empty() ? "=" : Crypto::Base64Encode(exchange.Initial.Data);
    const bool fits = Pop3Text::FitsCommandLine(command + " " + encoded);
    if (FInitialResponse == pop3InitialResponseAlways || (FInitialResponse == pop3InitialResponseIfFits && fits)) {
        exchange.Echo += " " + Shown(encoded, exchange.Initial);
        return Command(command + " " + encoded, {}, &exchange);
    }
    exchange.InitialPending = true;
    return Command(command, {}, &exchange);
}

bool TPop3Client::AnswerChallenge(TSaslExchange& Sasl)
{
    const String encoded = Trim(FLastResponse.substr(1));
    String challenge;
    if (!Crypto::Base64Decode(encoded, challenge)) {
        Display("< " + FLastResponse);
        return RefuseServer("-ERR The server's challenge is not base64: session closed", true);
    }
    Display("< + " + Shown(encoded, Sasl.Mechanism.ShowChallenge(challenge)));
    TSaslMessage response;
    if (Sasl.InitialPending) {
        response = Sasl.Initial;  // the server asked for it with an empty challenge
        Sasl.InitialPending = false;
    } else if (!Sasl.Mechanism.Respond(challenge, response)) {
        return RefuseServer("-ERR " + Sasl.Mechanism.Error() + ": session closed", true);
    }
    const String line = Crypto::Base64Encode(response.Data);
    return SendLine(line, "> " + Shown(line, response));
}

bool TPop3Client::RefuseServer(const String& Why, bool Cancel)
{
    Fail(TPop3Failure::Local, Why);
    // "*" ends the exchange; whatever the server answers, it is not trusted with this session.
    if (Cancel && FWSocket->State() == wsConnected && SendLine("*", "> *")) GetResponse();
    FWSocket->Close();
    return false;
}
