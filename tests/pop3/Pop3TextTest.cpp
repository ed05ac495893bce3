#include <gtest/gtest.h>

#include "pop3/Pop3Commands.h"
#include "pop3/Pop3Text.h"
#include "pop3/ServerAddress.h"

namespace {

using namespace Pop3Text;

TEST(Pop3Text, SkipSpacesPassesTabLfCrAndSpaceOnly)
{
    struct Case {
        String text;
        size_t from;
        size_t to;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {" \t\r\n7", 0, 4},
        {"1  2", 1, 3},
        {"   ", 0, 3},
        {"\v7", 0, 0},
        {"\f7", 0, 0},
        {String("\0 7", 3), 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.to, SkipSpaces(c.text, c.from)) << '"' << c.text << '"';
}

TEST(Pop3Text, ReadNumberReadsDigitsAfterBlanksAndStopsAtTheLargest64BitNumber)
{
    struct Case {
        String text;
        size_t from;
        int64_t value;
    };
    const Case cases[] = {
        {"120", 0, 120},
        {"  \t42 7", 0, 42},
        {"007", 0, 7},
        {"12abc", 0, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-5", 0, 0},
        {"+5", 0, 0},
        {"x 99", 1, 99},
        {"2147483647", 0, 2147483647},
        {"2147483648", 0, 2147483648},
        {"4294967295", 0, 4294967295},
        {"4294967296", 0, 4294967296},
        {"12345678901", 0, 12345678901},
        {"9223372036854775807", 0, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX},
        {"9223372036854775810 7", 0, INT64_MAX},
        {"18446744073709551617", 0, INT64_MAX},
        {"99999999999999999999999999999999", 0, INT64_MAX},
        {"00000000000000000000000000000042", 0, 42},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, ReadNumber(c.text, c.from)) << '"' << c.text << '"';
}

TEST(Pop3Text, ExtractNumbersTakesTheFirstTwoNumbers)
{
    struct Case {
        String text;
        bool ok;
        int64_t first;
        int64_t second;
    };
    const Case cases[] = {
        {"1 120", true, 1, 120},
        {"+OK 3 1200", true, 3, 1200},
        {"+OK 3 1200 octets", true, 3, 1200},
        {"2\t\t340", true, 2, 340},
        {"msg7 size 9", true, 7, 0},  // something other than a digit stands after the blanks
        {"7x9", true, 7, 0},
        {"12 -5", true, 12, 0},
        {"", false, 0, 0},
        {"+OK", false, 0, 0},
        {"no digits here", false, 0, 0},
        {"+OK 3", false, 0, 0},  // the first number is thrown away too
        {"+OK 3   ", false, 0, 0},
        {"4294967297 2", true, 4294967297, 2},
        {"+OK 3 3000000000", true, 3, 3000000000},
    };
    for (const Case& c : cases) {
        int64_t first = 55;
        int64_t second = 66;
        EXPECT_EQ(c.ok, ExtractNumbers(c.text, first, second)) << '"' << c.text << '"';
        EXPECT_EQ(c.first, first) << '"' << c.text << '"';
        EXPECT_EQ(c.second, second) << '"' << c.text << '"';
    }
}

TEST(Pop3Text, TimeStampRunsFromTheFirstLessThanThroughTheNextGreaterThan)
{
    struct Case {
        String greeting;
        String stamp;
    };
    const Case cases[] = {
        {"+OK POP3 ready <1896.697170952@dbc.mtview.ca.us>", "<1896.697170952@dbc.mtview.ca.us>"},
        {"+OK <a> and <b>", "<a>"},
        {"+OK <<a>>", "<<a>"},
        {"+OK <>", "<>"},
        {"+OK Dovecot ready.", ""},
        {"+OK > before <", ""},
        {"+OK <unclosed", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.stamp, TimeStamp(c.greeting)) << '"' << c.greeting << '"';
}

TEST(Pop3Text, DotStuffing)
{
    struct Case {
        String line;
        bool terminator;
        String data;
    };
    const Case cases[] = {
        {".", true, ""},
        {"..", false, "."},
        {".x", false, "x"},
        {"...", false, ".."},
        {"", false, ""},
        {"a.", false, "a."},
        {" .", false, " ."},
        // Raw lines keep their line ends, and bare CR bytes.
        {".\r\n", true, ""},
        {".\n", true, ""},
        {"..\r\n", false, ".\r\n"},
        {".\r\r\n", false, "\r\r\n"},
        {". \r\n", false, " \r\n"},
        {"\r.\r\n", false, "\r.\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.terminator, IsTerminator(c.line)) << '"' << c.line << '"';
        if (!c.terminator) {
            String line = c.line;
            Unstuff(line);
            EXPECT_EQ(c.data, line) << '"' << c.line << '"';
        }
    }
}

TEST(Pop3Text, TimingSuffixShowsMillisecondsBelowASecondAndSecondsFromOne)
{
    struct Case {
        double ms;
        String suffix;
    };
    const Case cases[] = {
        {0.0, "   (0.0 ms)"},      {0.44, "   (0.4 ms)"},   {0.45001, "   (0.5 ms)"}, {687.0, "   (687.0 ms)"},
        {999.94, "   (999.9 ms)"}, {999.96, "   (1.00 s)"}, {2346.0, "   (2.35 s)"},  {61000.0, "   (61.00 s)"},
        {-1.0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.suffix, TimingSuffix(c.ms)) << c.ms;
}

TEST(Pop3Text, SingleLineTextHasNoCrLfOrNul)
{
    struct Case {
        String text;
        bool single;
    };
    const Case cases[] = {
        {"USER alice", true},
        {"", true},
        {"USER al\tice x", true},
        {"USER alice\rDELE 1", false},
        {"USER alice\nDELE 1", false},
        {"USER alice\r\n", false},
        {String("USER al\0ice", 11), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.single, IsSingleLine(c.text)) << '"' << c.text << '"';
}

TEST(Pop3Text, CommandEchoMasksThePasswordWithAFixedMask)
{
    struct Case {
        String command;
        String echo;
    };
    const Case cases[] = {
        {"USER alice", "> USER alice"},
        {"LIST", "> LIST"},
        {"TOP 1 0", "> TOP 1 0"},
        {"PASS secret", "> PASS ****"},
        {"PASS a", "> PASS ****"},
        {"PASS averyveryverylongpassword", "> PASS ****"},
        {"PASS ", "> PASS ****"},
        {"PASS", "> PASS ****"},
        {"pass secret", "> pass ****"},
        {"Pass secret", "> Pass ****"},
        {"PASSWORD x", "> PASSWORD x"},
        {"APOP mrose c4c9334bac560ecc979e58001b3e22fb", "> APOP mrose ****"},
        {"apop c4c9334bac560ecc979e58001b3e22fb", "> apop ****"},
        {"AUTH PLAIN AHRpbQB0YW5zdGFhZg==", "> AUTH PLAIN ****"},
        {"auth xoauth2 dXNlcj0BAQ==", "> auth xoauth2 ****"},
        {"AUTH CRAM-MD5", "> AUTH CRAM-MD5"},
        {"AUTH", "> AUTH"},
        // The first word is the command whatever blanks precede or separate it.
        {" PASS secret", ">  PASS ****"},
        {"PASS\tsecret", "> PASS ****"},
        {"\t pass \t secret", "> \t pass ****"},
        {"APOP\tmrose\tc4c9334bac560ecc979e58001b3e22fb", "> APOP\tmrose ****"},
        {"  AUTH PLAIN\tAHRpbQB0YW5zdGFhZg==", ">   AUTH PLAIN ****"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.echo, CommandEcho(c.command)) << '"' << c.command << '"';
}

TEST(Pop3Text, AContinuationIsAPlusAloneOrBeforeABlank)
{
    struct Case {
        String reply;
        bool continuation;
    };
    const Case cases[] = {
        {"+", true}, {"+ ", true}, {"+ dXNlcj0=", true}, {"+OK", false}, {"+OK Logged in.", false},
        {"-ERR", false}, {"", false}, {"++", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.continuation, IsContinuation(c.reply)) << '"' << c.reply << '"';
}

TEST(Pop3Text, APositiveReplyBeginsWithAPlus)
{
    struct Case {
        String reply;
        bool positive;
    };
    const Case cases[] = {
        {"+OK", true}, {"+OK 3 120", true}, {"+ dXNlcj0=", true}, {"+", true},
        {"-ERR", false}, {"-ERR [IN-USE] locked", false}, {"", false}, {" +OK", false}, {"OK", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.positive, IsPositive(c.reply)) << '"' << c.reply << '"';
}

TEST(Pop3Text, ACommandLineFitsIn255OctetsWithItsCrLf)
{
    EXPECT_TRUE(FitsCommandLine(""));
    EXPECT_TRUE(FitsCommandLine(String(253, 'x')));
    EXPECT_FALSE(FitsCommandLine(String(254, 'x')));
}

TEST(Pop3Text, WhichCommandsHaveAMultiLineReply)
{
    struct Case {
        String command;
        bool multi;
    };
    const Case cases[] = {
        {"LIST", true},   {"list", true},    {"LIST 2", false}, {"LIST ", true}, {"UIDL", true},
        {"UIDL 1", false}, {"TOP 1 0", true}, {"RETR 3", true},  {"CAPA", true}, {"STAT", false},
        {"NOOP", false},  {"DELE 1", false}, {"QUIT", false},   {"", false},
        {"XTND XMIT", false}, {"top", true}, {"LISTS", false}, {"AUTH PLAIN", false},
        {" LIST", true}, {"LIST\t2", false}, {"\tRETR 1", true}, {"UIDL\t", true}, {"  CAPA  ", true},
        {"LANG", true}, {"lang ", true}, {"LANG es", false}, {"LANG *", false}, {"UTF8", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.multi, LookUpPop3Command(c.command).MultiLineReply) << '"' << c.command << '"';
}

// Every reader of a command line takes the same first word.
TEST(Pop3Text, TheCommandWordIsTheFirstWordWhateverSurroundsIt)
{
    struct Case {
        String command;
        String word, shown;
        const char* entry;  // the command table's word, "" when the table does not hold it
    };
    const Case cases[] = {
        {"list 3", "LIST", "list", "LIST"}, {" PASS x", "PASS", "PASS", "PASS"},
        {"\tPass\tx", "PASS", "Pass", "PASS"}, {"", "", "", ""},
        {"  ", "", "", ""},                {"QUIT\r\nDELE 1", "QUIT", "QUIT", "QUIT"},
        {"XTND\tXMIT", "XTND", "XTND", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.word, CommandWord(c.command)) << '"' << c.command << '"';
        EXPECT_EQ(c.shown, ShownCommandWord(c.command)) << '"' << c.command << '"';
        EXPECT_STREQ(c.entry, LookUpPop3Command(c.command).Command.Word) << '"' << c.command << '"';
    }
}

TEST(Pop3Text, ExtractUidlTakesTheNumberAndTheId)
{
    struct Case {
        String text;
        bool ok;
        int32_t number;
        String uidl;
    };
    const Case cases[] = {
        {"1 whqtswO00WBw418f9t5JxYwZ", true, 1, "whqtswO00WBw418f9t5JxYwZ"},
        {"+OK 2 QhdPYR:00WBw1Ph7x7", true, 2, "QhdPYR:00WBw1Ph7x7"},
        {"3   abc  ", true, 3, "abc"},
        {"4", false, 0, ""},
        {"+OK", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        int32_t number = -1;
        String uidl = "x";
        EXPECT_EQ(c.ok, ExtractUidl(c.text, number, uidl)) << '"' << c.text << '"';
        EXPECT_EQ(c.number, number) << '"' << c.text << '"';
        EXPECT_EQ(c.uidl, uidl) << '"' << c.text << '"';
    }
}

// The example of RFC 1939.
TEST(Pop3Text, ApopDigestIsTheHexMd5OfTimeStampAndPassword)
{
    EXPECT_EQ(ApopDigest("<1896.697170952@dbc.mtview.ca.us>", "tanstaaf"), "c4c9334bac560ecc979e58001b3e22fb");
}

TEST(ServerAddress, AHostAsTypedOrAPop3Url)
{
    struct TCase {
        const char* typed;
        const char* host;
        const char* port;
        TPop3Security security;
        bool url;
    };
    const TCase cases[] = {
        {"mail.example", "mail.example", "", pop3Plain, false},
        {"", "", "", pop3Plain, false},
        {"pop3s://mail.example", "mail.example", "995", pop3Tls, true},
        {"pop3s://mail.example:1995", "mail.example", "1995", pop3Tls, true},
        {"POP3S://Mail.Example/", "Mail.Example", "995", pop3Tls, true},
        {"pop3://mail.example", "mail.example", "pop3", pop3Plain, true},
        {"pop3://10.0.0.7:2110", "10.0.0.7", "2110", pop3Plain, true},
        {"pop3s://", "", "995", pop3Tls, true},
        {"imap://mail.example", "imap://mail.example", "", pop3Plain, false},
        {"[2001:db8::1]", "2001:db8::1", "pop3", pop3Plain, true},
        {"[::1]:110", "::1", "110", pop3Plain, true},
        {"pop3s://[::1]:995", "::1", "995", pop3Tls, true},
        {"pop3://[::1]", "::1", "pop3", pop3Plain, true},
        {"pop3s://[2001:db8::7]/", "2001:db8::7", "995", pop3Tls, true},
        {"[::1]x", "[::1]x", "", pop3Plain, false},
        {"[::1]:", "[::1]:", "", pop3Plain, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TServerAddress a = ParseServerAddress(c.typed);
        EXPECT_EQ(a.Host, c.host);
        EXPECT_EQ(a.Port, c.port);
        EXPECT_EQ(a.Security, c.security);
        EXPECT_EQ(a.Url, c.url);
    }
}

// CAPA's SASL line, as the client's log-in and the server check both read it.
TEST(Pop3Text, SaslMechanismsAreTheWordsAfterASaslTag)
{
    struct TCase {
        const char* line;
        std::vector<String> mechanisms;
    };
    const TCase cases[] = {
        {"SASL PLAIN LOGIN", {"PLAIN", "LOGIN"}},
        {"sasl plain  Cram-MD5 ", {"PLAIN", "CRAM-MD5"}},
        {"SASL\tSCRAM-SHA-256", {"SCRAM-SHA-256"}},
        {"SASL", {}},
        {"SASLX PLAIN", {}},
        {"USER", {}},
        {"IMPLEMENTATION SASL PLAIN", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SaslMechanisms(c.line), c.mechanisms);
    }
}

}  // namespace
