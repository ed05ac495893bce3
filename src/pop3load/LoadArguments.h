// pop3load's command line, in pop3check's manner: the server as a URL, then options, each with
// its value as the next argument. The password is never one of them.
#pragma once

#include <vector>

#include "pop3/Pop3Cli.h"
#include "pop3/ServerAddress.h"
#include "pop3load/LoadRun.h"

struct TLoadArguments {
    TServerAddress Address;
    String Server;  // as the report names it: "pop3s://host:995"
    String UserName;
    String PasswordFile;
    String AccountsFile;  // "user password-file" lines: sessions spread over the mailboxes
    TPop3LogInMethod LogInMethod = pop3UserPass;
    String CAFile;
    TLoadPlan Plan;
    String Profile = DefaultLoadProfile;
    std::vector<TLoadStep> Steps;
    bool AllowDelete = false;
    bool PlainText = false;  // --no-stls: pop3:// without STLS
    int32_t TimeOut = 15;
    bool Json = false;
    String Html;                      // the HTML page's file; "": none
    std::vector<String> Merge;        // --merge: reports to merge instead of a run
    bool Help = false;
};

// "" when Args (without the program's name) make a command, otherwise what is wrong with them.
String ParseLoadArguments(const std::vector<String>& Args, TLoadArguments& Out);
extern const char* const LoadUsage;
