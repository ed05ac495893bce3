// What pop3load reads from files: the accounts its sessions log in as, and the reports --merge
// adds up. Each file is read up to a bound, so a wrong file costs no memory.
#pragma once

#include <vector>

#include "pop3load/LoadSession.h"

// The most octets read of an accounts file or of a report.
const size_t LoadFileBound = 64 * 1024 * 1024;

// The file's octets; false when it cannot be read or passes Bound.
bool ReadBoundedFile(const String& FileName, size_t Bound, String& Text);

// "user password-file" lines (blank lines and lines from "#" skipped), each password file's first
// line its secret; "" or what is wrong, naming the line but never a secret.
String ReadLoadAccounts(const String& FileName, std::vector<TLoadAccount>& Accounts);
// The account of --user with the password file's first line: "" or what is wrong.
String ReadLoadPassword(const String& UserName, const String& PasswordFile, TLoadAccount& Account);
