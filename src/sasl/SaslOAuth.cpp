#include "sasl/SaslOAuth.h"

namespace {

// Both send the token at once. When it is refused, the server sends its reason as a JSON
// challenge and waits for the client's reply before it reports the failure.
class TSaslBearer : public TSaslMechanism {
public:
    TSaslBearer(const String& Name, String Head, String FailureReply, String Token)
        : TSaslMechanism(Name), FHead(std::move(Head)), FFailureReply(std::move(FailureReply)), FToken(std::move(Token))
    {
    }
    bool HasInitialResponse() const override { return true; }
    TSaslMessage InitialResponse() override
    {
        const String bearer = "auth=Bearer ";
        const String tail = "\x01\x01";
        return {FHead + bearer + FToken + tail, SaslReadable(FHead + bearer) + "****" + SaslReadable(tail), true};
    }
    bool Respond(const String&, TSaslMessage& Response) override
    {
        if (FFailed) return Refuse(Name() + " expects no challenge after the server's reason");
        FFailed = true;
        Response = {FFailureReply, SaslReadable(FFailureReply), false};
        return true;
    }
    bool AcceptSuccess() override
    {
        return !FFailed || Refuse("the server reported success after it had refused the token");
    }

private:
    String FHead;
    String FFailureReply;
    String FToken;
    bool FFailed = false;
};

}  // namespace

std::unique_ptr<TSaslMechanism> CreateSaslTokenMechanism(const String& Name, const TSaslCredentials& Credentials)
{
    if (Name == "OAUTHBEARER")
        return std::make_unique<TSaslBearer>(Name, "n,a=" + SaslName(Credentials.UserName) + ",\x01", "\x01",
                                             Credentials.Token);
    if (Name == "XOAUTH2")
        return std::make_unique<TSaslBearer>(Name, "user=" + Credentials.UserName + "\x01", "", Credentials.Token);
    return nullptr;
}
