#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "classlib/SysUtils.h"

namespace {

struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
};

TEST(StrToInt, AcceptsAndRejectsByTheConversionRules)
{
    const IntCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"   42", true, 42},
        {"+7", true, 7},
        {"-7", true, -7},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"$1F", true, 31},
        {"$ff", true, 255},
        {"x1a", true, 26},
        {"X1A", true, 26},
        {"0x10", true, 16},
        {"0X7FFFFFFF", true, 2147483647},
        {"", false, 0},
        {"   ", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$80000000", false, 0},
        {"12 ", false, 0},
        {"1a", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"-$10", false, 0},
        {"$-10", false, 0},
        {"\t5", false, 0},
        {"- 5", false, 0},
    };
    for (const IntCase& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(c.ok, TryStrToInt(c.text, value)) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(c.value, value) << '"' << c.text << '"';
        }
    }
}

TEST(StrToInt, FailureNamesTheText)
{
    try {
        StrToInt("1x");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ("'1x' is not a valid integer value", e.Message());
    }
}

TEST(LeadingNumber, ReadsTheDigitsAfterLeadingSpacesAndIgnoresTheRest)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"110", 110}, {"  995", 995}, {"7 pop3", 7}, {"60s", 60}, {"007", 7}, {"", 0}, {"pop3", 0},
        {"\t5", 0}, {"-5", 0}, {"+5", 0}, {"2147483647", 2147483647}, {"4294967295", -1}, {"4294967296", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, LeadingNumber(c.text)) << '"' << c.text << '"';
}

TEST(Format, ReplacesTextsAndNumbers)
{
    EXPECT_EQ("wsock32.dll: WSAStartup error #10091", Format("%s: WSAStartup error #%d", {"wsock32.dll", 10091}));
    EXPECT_EQ("100% -5", Format("100%% %d", {-5}));
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(Trim, RemovesSpacesAndControlCharacters)
{
    EXPECT_EQ("a b", Trim(" \t a b\r\n"));
    EXPECT_EQ("a ", TrimLeft("  a "));
    EXPECT_EQ("  a", TrimRight("  a \r"));
    EXPECT_EQ("", Trim("   "));
}

// UTF-8 and the system's code page: a text the code page holds comes back the same both ways;
// what is no UTF-8 (a stray 8-bit byte, an overlong form, a surrogate) is refused untouched.
TEST(Utf8, DecodesOnlyUtf8AndEncodesBack)
{
    for (const char* utf8 : {"", "plain ASCII", "J\xC3\xBCrgen", "Espa\xC3\xB1ol"}) {
        String text;
        ASSERT_TRUE(Utf8Decode(utf8, text)) << utf8;
        if (text.find('?') == String::npos) {
            EXPECT_EQ(Utf8Encode(text), utf8);
        }
    }
    for (const char* notUtf8 : {"J\xFCrgen", "\xC0\xAF", "\xED\xA0\x80", "cut \xC3"}) {
        String text = "untouched";
        EXPECT_FALSE(Utf8Decode(notUtf8, text)) << notUtf8;
        EXPECT_EQ(text, "untouched");
    }
}

}  // namespace

// A password or token file's first line: read whole up to its bound, refused beyond it without
// reading the rest, so that a wrong file named by mistake costs no memory.
TEST(ReadFirstLine, ReadsTheFirstLineWithinItsBoundAndRefusesALongerOne)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const String path = String(temp) + "first_line_test_" + IntToStr(GetCurrentProcessId()) + ".txt";
    const String bound(FirstLineMaxOctets, 'x');
    struct TCase {
        String content;
        TFirstLine found;
        String line;
    };
    const TCase cases[] = {
        {"s3cret\r\nsecond\r\n", TFirstLine::Read, "s3cret"},
        {"s3cret\nsecond", TFirstLine::Read, "s3cret"},
        {" spaced \t", TFirstLine::Read, " spaced \t"},
        {"\r\nafter an empty line", TFirstLine::Read, ""},
        {bound, TFirstLine::Read, bound},
        {bound + "\r\n" + bound + bound, TFirstLine::Read, bound},
        {bound + "\n", TFirstLine::Read, bound},
        {bound + "y", TFirstLine::TooLong, ""},
        {bound + "y\r\n", TFirstLine::TooLong, ""},
        {bound + "\ry", TFirstLine::TooLong, ""},
        {String(3 * FirstLineMaxOctets, 'z'), TFirstLine::TooLong, ""},
        {"", TFirstLine::Unreadable, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20) + " (" + IntToStr(static_cast<long long>(c.content.size())) + ")");
        {
            std::ofstream file(path, std::ios::binary);
            file << c.content;
        }
        String line = "before";
        EXPECT_EQ(ReadFirstLine(path, line), c.found);
        if (c.found == TFirstLine::Read) EXPECT_EQ(line, c.line);
        else EXPECT_EQ(line, "");
    }
    DeleteFileA(path.c_str());
    String line;
    EXPECT_EQ(ReadFirstLine(path, line), TFirstLine::Unreadable);
}
