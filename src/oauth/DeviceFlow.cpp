#include "oauth/DeviceFlow.h"

#include "classlib/Json.h"

namespace {

const char kDeviceGrant[] = "urn:ietf:params:oauth:grant-type:device_code";
// RFC 8628 section 3.5: slow_down adds this many seconds to the interval, for good.
constexpr long long kSlowDownStep = 5;

}  // namespace

bool StartDeviceAuthorization(const TOAuthProvider& Provider, long long Now, TDeviceCode& Code, String& Why,
                              const THttpsLimits& Limits)
{
    if (Provider.DeviceEndpoint.empty()) {
        Why = "the provider names no device authorization endpoint";
        return false;
    }
    TFormFields fields{{"client_id", Provider.ClientId}};
    if (!Provider.Scope.empty()) fields.emplace_back("scope", Provider.Scope);
    const THttpsReply reply = HttpsPostForm(Provider.DeviceEndpoint, fields, Limits);
    TJson body;
    if (!reply.Failure.empty()) {
        Why = reply.Failure;
        return false;
    }
    if (!TJson::Parse(reply.Body, body, Why)) {
        Why = "the device authorization answer is " + Why;
        return false;
    }
    if (reply.Status != 200 || !body["error"].Text().empty()) {
        Why = ExplainProviderError(body["error"].Text().empty() ? "HTTP status " + std::to_string(reply.Status)
                                                                : body["error"].Text());
        return false;
    }
    Code.DeviceCode = body["device_code"].Text();
    Code.UserCode = body["user_code"].Text();
    Code.VerificationUri = body["verification_uri"].Text();
    Code.VerificationUriComplete = body["verification_uri_complete"].Text();
    Code.ExpiresAt = Now + body["expires_in"].Integer(0);
    Code.Interval = body["interval"].Integer(5);
    if (Code.Interval < 1) Code.Interval = 1;
    if (Code.DeviceCode.empty() || Code.UserCode.empty() || Code.VerificationUri.empty() || Code.ExpiresAt <= Now) {
        Why = "the device authorization answer lacks a code, an address or a lifetime";
        return false;
    }
    return true;
}

TTokenAnswer PollDeviceToken(const TOAuthProvider& Provider, TDeviceCode& Code, long long Now, const THttpsLimits& Limits)
{
    TFormFields fields{{"grant_type", kDeviceGrant}, {"device_code", Code.DeviceCode}, {"client_id", Provider.ClientId}};
    TTokenAnswer answer = ReadTokenAnswer(HttpsPostForm(Provider.TokenEndpoint, fields, Limits), Now);
    if (answer.Error == "slow_down") Code.Interval += kSlowDownStep;
    return answer;
}

TTokenAnswer RunDeviceFlow(TOAuthProvider Provider, const TDeviceFlowHost& Host, const THttpsLimits& Limits)
{
    String why = DiscoverEndpoints(Provider, Limits);
    if (!why.empty()) return TokenRefusal("", why);
    TDeviceCode code;
    if (!StartDeviceAuthorization(Provider, Host.Now(), code, why, Limits)) return TokenRefusal("", why);
    Host.Show(code);
    for (;;) {
        if (Host.Now() + code.Interval > code.ExpiresAt) return TokenRefusal("expired_token", ExplainProviderError("expired_token"));
        if (!Host.Wait(code.Interval)) return TokenRefusal("", "cancelled");
        TTokenAnswer answer = PollDeviceToken(Provider, code, Host.Now(), Limits);
        if (answer.Error != "authorization_pending" && answer.Error != "slow_down") return answer;
    }
}
