#include "pop3check/Password.h"

#include <windows.h>

#include <cstdio>

namespace {

String WithoutLineEnd(String Line)
{
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n')) Line.pop_back();
    return Line;
}

}  // namespace

bool AskPassword(String& Password)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return false;
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    char typed[1024];
    DWORD read = 0;
    const bool ok = ReadConsoleA(input, typed, sizeof typed, &read, nullptr);
    SetConsoleMode(input, mode);
    std::fputs("\n", stderr);
    Password = WithoutLineEnd(String(typed, ok ? read : 0));
    SecureZeroMemory(typed, sizeof typed);
    return ok;
}
