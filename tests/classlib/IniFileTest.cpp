#include <gtest/gtest.h>

#include <windows.h>

#include "classlib/IniFiles.h"

namespace {

// A settings file in a fresh temporary folder, removed with the folder afterwards.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = String(temp) + "inifile_test_" + IntToStr(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        path = folder + "\\settings.ini";
    }
    void TearDown() override
    {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(folder.c_str());
    }

    String folder;
    String path;
};

}  // namespace

TEST_F(IniFileTest, ReadsBackWhatItWrote)
{
    {
        TIniFile ini(path);
        ini.WriteString("Data", "Host", "pop.example.org");
        ini.WriteString("Data", "UserName", "ZORBAK");
    }
    TIniFile ini(path);
    EXPECT_EQ("pop.example.org", ini.ReadString("Data", "Host", ""));
    EXPECT_EQ("ZORBAK", ini.ReadString("Data", "UserName", ""));
    EXPECT_EQ("none", ini.ReadString("Data", "PassWord", "none"));
    EXPECT_EQ("", ini.ReadString("Other", "Host", ""));
    EXPECT_EQ("", TIniFile(folder + "\\missing.ini").ReadString("Data", "Host", ""));
}

TEST_F(IniFileTest, CutsAValueAfter1023Characters)
{
    String value;
    for (int i = 0; i < 2000; ++i) value += static_cast<char>('a' + i % 26);
    TIniFile ini(path);
    ini.WriteString("Data", "Host", value);
    EXPECT_EQ(value.substr(0, 1023), ini.ReadString("Data", "Host", ""));
    ini.WriteString("Data", "Host", value.substr(0, 1023));
    EXPECT_EQ(value.substr(0, 1023), ini.ReadString("Data", "Host", ""));
}

TEST_F(IniFileTest, ReportsAWriteThatFails)
{
    String name = folder + "\\no such folder\\settings.ini";
    TIniFile ini(name);
    try {
        ini.WriteString("Data", "Host", "x");
        FAIL() << "the write succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ("Unable to write to " + name, e.Message());
    }
}

TEST(IniFile, PlacesANameWithoutFolderInTheWindowsFolder)
{
    String name = "inifile_test_" + IntToStr(GetCurrentProcessId());
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    String where = String(windows) + "\\" + name;

    TIniFile(name).WriteString("Data", "Host", "here");
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, name.c_str());  // flush the platform's cache
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(where.c_str()));
    EXPECT_EQ("here", TIniFile(name).ReadString("Data", "Host", ""));
    DeleteFileA(where.c_str());
}
