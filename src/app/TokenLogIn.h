// The window's token log-ins: the token kept for the user at the host taken as a log-in starts,
// and the token doctor's words when the server refuses a token.
#pragma once

#include <vector>

#include "app/FieldsSession.h"

// The kept token (refreshed first when it has expired or is about to) into Session's account;
// the transcript's line saying why there is none, or "". Now: the local clock.
String TakeKeptToken(TFieldsSession& Session, long long Now);

// The doctor's lines on the account's token, for a token log-in; none for any other.
std::vector<String> TokenFindings(const TFieldsSession& Session, long long Now);

// The doctor's lines when the server answered a token log-in with "-ERR"; none otherwise.
std::vector<String> RefusedTokenLines(const TFieldsSession& Session, const TPop3Client& Client, long long Now);
