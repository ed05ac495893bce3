// Key presses as a user makes them, through the platform's input queue: they reach whichever
// window has the keyboard focus, through the program's own message loop.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace Keyboard {

inline INPUT Key(WORD vk, WCHAR scan, DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    return in;
}

// Presses the keys in order and lets them go in reverse, as a user does for Alt+C.
inline void Chord(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> input;
    for (WORD key : keys) input.push_back(Key(key, 0, 0));
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) input.push_back(Key(*it, 0, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// Types the characters of `text`, each one pressed and let go.
inline void Type(const std::string& text)
{
    std::vector<INPUT> input;
    for (unsigned char c : text) {
        input.push_back(Key(0, c, KEYEVENTF_UNICODE));
        input.push_back(Key(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

}  // namespace Keyboard
