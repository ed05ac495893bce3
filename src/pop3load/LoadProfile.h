// What each session of a load run does, in order: "login,stat,list,uidl,retr:2,top:1:10,noop,quit".
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/SysUtils.h"

enum class TLoadStepKind : uint8_t { LogIn, Stat, List, Uidl, Retr, Top, Noop, Dele, Rset, Quit };

struct TLoadStep {
    TLoadStepKind Kind = TLoadStepKind::Noop;
    int32_t Message = 0;  // RETR, TOP, DELE
    int32_t Lines = 0;    // TOP
};

const char* const DefaultLoadProfile = "login,stat,list,uidl,retr:2,top:1:10,noop,quit";

// "" and the steps, or what is wrong with the list. DELE is refused without AllowDelete; with it
// RSET goes before every QUIT (and last, when no QUIT ends the list), so the mailbox stays as it
// was.
String ParseLoadProfile(const String& Text, bool AllowDelete, std::vector<TLoadStep>& Steps);

// The command line of a step other than the log-in ("RETR 2", "TOP 1 10").
String LoadStepCommand(const TLoadStep& Step);
