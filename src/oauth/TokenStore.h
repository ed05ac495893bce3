// A host's tokens kept for one user between runs: in a file of their own in the settings folder,
// never in the settings file, protected by the platform's data protection (DPAPI).
//
// On Windows, CryptProtectData's key is bound to the user's log-on: another user cannot read the
// file. Measured under Wine 8: the blob carries Wine's fixed salt ("Wine Crypt32 ok.") and a
// fresh prefix with another user profile reads it, so there the protection only keeps the token
// from being read in the clear. The file is bound to its user and host (the optional entropy),
// so a copy under another name does not read.
#pragma once

#include "oauth/OAuthProvider.h"

// The file for UserName at Host in Folder: "<user>@<host>.token", each percent-encoded as a URL's
// part is, so that no character a file name cannot hold remains.
String TokenFileName(const String& Folder, const String& Host, const String& UserName);

// False, with why in Why, when the tokens cannot be protected or written (whole, or not at all).
bool StoreTokens(const String& Folder, const String& Host, const String& UserName, const TOAuthTokens& Tokens, String& Why);

// False when there are none, or they do not read back (Why says which; "" for none).
bool LoadTokens(const String& Folder, const String& Host, const String& UserName, TOAuthTokens& Tokens, String& Why);
