// pop3check's command line, curl-like: the server as a URL, then options, each with its value
// as the next argument. The password is never one of them.
#pragma once

#include <vector>

#include "check/Pop3Check.h"
#include "check/ReportFormat.h"
#include "oauth/OAuthProvider.h"
#include "pop3/Pop3Cli.h"
#include "pop3/ServerAddress.h"

enum class TCheckFormat : uint8_t { Text, Json, Nagios, Prometheus };

struct TCheckArguments {
    TServerAddress Address;
    String Server;  // as the report names it: "pop3s://host:995"
    String UserName;
    String PasswordFile;
    TPop3LogInMethod LogInMethod = pop3UserPass;
    String AuthorizationId;  // the identity PLAIN acts as; "" for the user's own
    String CAFile;
    String OtherPort;  // the pop3s port of a pop3:// server, the STLS port of a pop3s:// one; "": the check's own
    int32_t TimeOut = 15;  // seconds per wait
    int32_t Budget = 0;    // seconds for the whole check; 0: not given, the check's own (300)
    bool LogIn = true;
    TCheckProfile Profile = TCheckProfile::Full;
    bool PlainText = false;  // --no-stls: the quick profile over pop3:// without STLS
    TCheckFormat Format = TCheckFormat::Text;
    TCheckThresholds Thresholds;
    TUnreachable Unreachable = TUnreachable::Critical;  // for the plugin format
    String Output;  // the file the report goes to, whole or not at all; "": standard output
    // Where the tokens of XOAUTH2 and OAUTHBEARER come from when no file gives one: the token
    // kept for the user at the host, which --get-token gets by the device flow.
    TOAuthProvider OAuth;
    String TokenFolder;  // where tokens are kept; "": the settings folder, as the window's
    bool GetToken = false;
    bool Help = false;
};

// The exit code of a command line that cannot be run (sysexits' EX_USAGE): 0 to 3 are the
// report's.
const int BadCommandLine = 64;

// "" when Args (without the program's name) make a command, otherwise what is wrong with them.
String ParseCheckArguments(const std::vector<String>& Args, TCheckArguments& Out);
// The server as typed ("pop3s://host[:port]", "pop3://...", or a host alone for pop3://): its
// address, and the URL that names it in reports; "" or what is wrong with it. pop3load reads
// its server the same way.
String ParseServerArgument(const String& Typed, TServerAddress& Address, String& Server);
// How to call the program, for --help and after an error.
extern const char* const CheckUsage;
