#include "pop3load/LoadInputs.h"

#include <fstream>

bool ReadBoundedFile(const String& FileName, size_t Bound, String& Text)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    Text.assign(Bound + 1, '\0');
    in.read(&Text[0], static_cast<std::streamsize>(Bound + 1));
    Text.resize(static_cast<size_t>(in.gcount()));
    return Text.size() <= Bound;
}

String ReadLoadPassword(const String& UserName, const String& PasswordFile, TLoadAccount& Account)
{
    String secret;
    switch (ReadFirstLine(PasswordFile, secret)) {
    case TFirstLine::Unreadable: return "cannot read the password file " + PasswordFile;
    case TFirstLine::TooLong:
        return "the password file's first line passes " + IntToStr(static_cast<long long>(FirstLineMaxOctets)) +
               " octets: is " + PasswordFile + " the right file?";
    case TFirstLine::Read: break;
    }
    Account = {UserName, TPop3Secret(secret)};
    return "";
}

String ReadLoadAccounts(const String& FileName, std::vector<TLoadAccount>& Accounts)
{
    String text;
    if (!ReadBoundedFile(FileName, LoadFileBound, text)) return "cannot read the accounts file " + FileName;
    Accounts.clear();
    size_t from = 0;
    for (int number = 1; from < text.size(); ++number) {
        size_t end = text.find('\n', from);
        if (end == String::npos) end = text.size();
        const String line = Trim(text.substr(from, end - from));
        from = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find_first_of(" \t");
        if (blank == String::npos)
            return FileName + " line " + IntToStr(number) + ": a user name, a blank and a password file are needed";
        TLoadAccount account;
        const String problem = ReadLoadPassword(line.substr(0, blank), Trim(line.substr(blank)), account);
        if (!problem.empty()) return FileName + " line " + IntToStr(number) + ": " + problem;
        Accounts.push_back(account);
    }
    if (Accounts.empty()) return FileName + " names no account";
    return "";
}
