// Response codes in "-ERR" replies (RFC 2449, RFC 3206, RFC 6856): what the server says about why it
// refused, in a form a program can read, and what that means for the user.
#pragma once

#include "classlib/SysUtils.h"

namespace Pop3Text {

// The code in brackets right after the status word ("-ERR [IN-USE] locked" gives "IN-USE");
// "" when the reply has none.
String ResponseCode(const String& reply);

// What a code (in any case) means and what the user can do, or "" for a code this client does
// not know.
String ResponseCodeExplanation(const String& code);

}  // namespace Pop3Text
