// The mechanisms that send the password or a digest of it: PLAIN (RFC 4616), LOGIN and
// CRAM-MD5 (RFC 2195).
#pragma once

#include "sasl/SaslMechanism.h"

// Null unless Name (in capitals) is one of them.
std::unique_ptr<TSaslMechanism> CreateSaslPasswordMechanism(const String& Name, const TSaslCredentials& Credentials);
