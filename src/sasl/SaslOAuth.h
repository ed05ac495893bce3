// The mechanisms that send an OAuth 2.0 bearer token: OAUTHBEARER (RFC 7628) and XOAUTH2.
#pragma once

#include "sasl/SaslMechanism.h"

// Null unless Name (in capitals) is one of them.
std::unique_ptr<TSaslMechanism> CreateSaslTokenMechanism(const String& Name, const TSaslCredentials& Credentials);
