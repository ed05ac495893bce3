#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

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

String ReadWhole(const String& FileName)
{
    std::ifstream file(FileName, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
}

// A file written whole replaces the one before it; one that cannot be written leaves that one as
// it was, and nothing beside it.
TEST(SaveWholeFile, ReplacesTheFileWholeOrLeavesItAsItWas)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const String file = String(folder) + "varnel-whole.txt";
    ASSERT_TRUE(SaveWholeFile(file, "before\r\n"));
    const String bytes("\0\r\n\xff after", 11);
    ASSERT_TRUE(SaveWholeFile(file, bytes));
    EXPECT_EQ(ReadWhole(file), bytes);

    // Where the file beside it should go, a folder stands: the write cannot begin.
    const String part = file + ".part";
    ASSERT_TRUE(CreateDirectoryA(part.c_str(), nullptr));
    EXPECT_FALSE(SaveWholeFile(file, "lost"));
    RemoveDirectoryA(part.c_str());
    EXPECT_EQ(ReadWhole(file), bytes);
    EXPECT_EQ(GetFileAttributesA(part.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(file.c_str());

    const String nowhere = String(folder) + "no-such-folder\\whole.txt";
    EXPECT_FALSE(SaveWholeFile(nowhere, "lost"));
    EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
