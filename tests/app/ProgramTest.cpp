// The program as a user meets it: started as its own process, typed into and clicked from
// outside, its transcript and its error boxes read through the platform as a screen reader would.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/Settings.h"
#include "support/Keyboard.h"
#include "support/Pop3Server.h"

namespace {

// Wine shows the Unix file system as drive Z:.
std::string WindowsPath(std::string path)
{
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool Eventually(const std::function<bool()>& done, DWORD ms = 15000)
{
    for (DWORD start = GetTickCount(); !done(); Sleep(20))
        if (GetTickCount() - start > ms) return false;
    return true;
}

std::string TextOf(HWND window)
{
    LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    return text;
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// What the title bar's close button and Alt+F4 ask of the window.
void RequestClose(HWND form)
{
    PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Click(HWND control)
{
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

class TProgram {
public:
    explicit TProgram(const char* exe)
    {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string command = "\"" + WindowsPath(exe) + "\"";
        Started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &FInfo);
    }
    ~TProgram()
    {
        if (!Started) return;
        if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(FInfo.hProcess, 99);
        CloseHandle(FInfo.hThread);
        CloseHandle(FInfo.hProcess);
    }

    // A visible top-level window of the program whose class or title is the one asked for.
    HWND FindWindowOf(const std::string& className, const std::string& title = "") const
    {
        struct TSearch {
            DWORD Pid;
            std::string Class, Title;
            HWND Found;
        } search{FInfo.dwProcessId, className, title, nullptr};
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<TSearch*>(p);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != s->Pid || !IsWindowVisible(w)) return TRUE;
                if (!s->Class.empty() && ClassOf(w) != s->Class) return TRUE;
                if (!s->Title.empty() && TextOf(w) != s->Title) return TRUE;
                s->Found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.Found;
    }

    HWND WaitForWindow(const std::string& className, const std::string& title = "") const
    {
        HWND found = nullptr;
        Eventually([&] { return (found = FindWindowOf(className, title)) != nullptr; });
        return found;
    }

    HWND MainWindow() const { return WaitForWindow("", "Varnel Mail"); }
    HWND ErrorBox() const { return WaitForWindow("#32770"); }

    // -1 while it runs past `ms`.
    int ExitCode(DWORD ms = 15000) const
    {
        if (WaitForSingleObject(FInfo.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(FInfo.hProcess, &code);
        return static_cast<int>(code);
    }

    bool Started = false;

private:
    PROCESS_INFORMATION FInfo = {};
};

// A control of the window by where the stored description puts it.
HWND ControlAt(HWND form, int left, int top)
{
    struct TSearch {
        HWND Form;
        POINT At;
        HWND Found;
    } search{form, {left, top}, nullptr};
    EnumChildWindows(
        form,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(p);
            if (GetParent(w) != s->Form) return TRUE;
            RECT r;
            GetWindowRect(w, &r);
            MapWindowPoints(HWND_DESKTOP, s->Form, reinterpret_cast<POINT*>(&r), 2);
            if (r.left != s->At.x || r.top != s->At.y) return TRUE;
            s->Found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

struct TWindow {
    explicit TWindow(HWND form)
        : Form(form), Host(ControlAt(form, 88, 8)), UserName(ControlAt(form, 88, 40)),
          PassWord(ControlAt(form, 88, 72)), MsgNum(ControlAt(form, 384, 16)), ListAll(ControlAt(form, 80, 104)),
          Top(ControlAt(form, 296, 72)), Transcript(ControlAt(form, 0, 129))
    {
    }
    bool Complete() const { return Host && UserName && PassWord && MsgNum && ListAll && Top && Transcript; }

    HWND Form, Host, UserName, PassWord, MsgNum, ListAll, Top, Transcript;
};

// Clicks into the field, selects what it holds and types over it.
void TypeInto(HWND edit, const std::string& text)
{
    Click(edit);
    Eventually([&] { return GetFocus() == edit || SendMessageA(edit, EM_GETSEL, 0, 0) != -1; }, 500);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    Keyboard::Type(text);
    Eventually([&] { return TextOf(edit) == text; }, 3000);
}

std::string ReadFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
}

// The settings file's name without making its folder, as SettingsFileName() would.
std::string SettingsFile()
{
    return SettingsFolder() + "\\vmail";
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(SettingsFile().c_str());
        RemoveDirectoryA(SettingsFolder().c_str());
        ASSERT_EQ(GetFileAttributesA(SettingsFolder().c_str()), INVALID_FILE_ATTRIBUTES);
    }
    void TearDown() override
    {
        DeleteFileA(SettingsFolder().c_str());  // a file in the folder's place, if a test left one
        DeleteFileA(SettingsFile().c_str());
    }
};

TEST_F(ProgramTest, ASecondRunRemembersTheServerAndListsTheMailbox)
{
    {
        TProgram program(PROGRAM_EXE);
        ASSERT_TRUE(program.Started);
        TWindow window(program.MainWindow());
        ASSERT_TRUE(window.Complete());
        SetForegroundWindow(window.Form);
        EXPECT_EQ(TextOf(window.Host), "");
        EXPECT_EQ(TextOf(window.UserName), "");
        EXPECT_EQ(TextOf(window.MsgNum), "1");
        EXPECT_EQ(TextOf(window.Transcript), "");
        TypeInto(window.Host, kPop3Host);
        Keyboard::Chord({VK_TAB});
        Keyboard::Type(kPop3Small.user);
        ASSERT_TRUE(Eventually([&] { return TextOf(window.UserName) == kPop3Small.user; }, 3000));
        RequestClose(window.Form);
        ASSERT_EQ(program.ExitCode(), 0);
    }
    std::string settings = ReadFile(SettingsFile());
    EXPECT_NE(settings.find("Host=127.0.0.1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("UserName=small"), std::string::npos) << settings;

    TProgram program(PROGRAM_EXE);
    TWindow window(program.MainWindow());
    ASSERT_TRUE(window.Complete());
    SetForegroundWindow(window.Form);
    EXPECT_EQ(TextOf(window.Host), kPop3Host);
    EXPECT_EQ(TextOf(window.UserName), kPop3Small.user);
    EXPECT_EQ(TextOf(window.PassWord), "");

    TypeInto(window.PassWord, kPop3Small.pass);
    Keyboard::Chord({VK_MENU, 'C'});
    ASSERT_TRUE(Eventually([&] { return TextOf(window.Transcript).find("< +OK Logged in.\r\n") != std::string::npos; }))
        << TextOf(window.Transcript);
    Click(window.ListAll);
    ASSERT_TRUE(Eventually([&] { return TextOf(window.Transcript).find("*** List End ***") != std::string::npos; }))
        << TextOf(window.Transcript);
    std::string transcript = TextOf(window.Transcript);
    for (const char* line : {"Connected with POP3 server\r\n", "> USER small\r\n", "> PASS ****\r\n", "> LIST\r\n",
                             "*** List begin ***\r\nMsgNum = 1       MsgSize = ", "MsgNum = 3       MsgSize = "})
        EXPECT_NE(transcript.find(line), std::string::npos) << line;
    EXPECT_EQ(transcript.find(kPop3Small.pass), std::string::npos);

    // Letters where a number belongs: one error box, titled with the program's name.
    TypeInto(window.MsgNum, "abc");
    Click(window.Top);
    HWND box = program.ErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), "VarnelMail");
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "'abc' is not a valid integer value.");
    SetForegroundWindow(box);
    Keyboard::Chord({VK_RETURN});
    ASSERT_TRUE(Eventually([&] { return !IsWindow(box); }, 3000));
    EXPECT_EQ(TextOf(window.Transcript), transcript);

    RequestClose(window.Form);
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(ReadFile(SettingsFile()).find(kPop3Small.pass), std::string::npos);
}

// The window can always be closed: settings that cannot be written are reported as not saved.
TEST_F(ProgramTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowCloses)
{
    // A file where the settings folder belongs: nobody can write the settings, root included.
    ASSERT_TRUE(std::ofstream(SettingsFolder()) << "in the way");
    TProgram program(PROGRAM_EXE);
    HWND form = program.MainWindow();
    ASSERT_NE(form, nullptr);
    RequestClose(form);
    HWND box = program.ErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)),
              "Unable to write to " + SettingsFile() + ". The server and the user name were not saved.");
    SetForegroundWindow(box);
    Keyboard::Chord({VK_RETURN});
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(ProgramTest, AWindowThatCannotBeBuiltIsReportedAndTheProgramFails)
{
    TProgram program(BROKEN_PROGRAM_EXE);
    ASSERT_TRUE(program.Started);
    HWND box = program.ErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)).rfind("Error reading TPOP3ExcercizerForm, line 5: ", 0), 0u)
        << TextOf(GetDlgItem(box, 0xFFFF));
    SetForegroundWindow(box);
    Keyboard::Chord({VK_RETURN});
    EXPECT_EQ(program.ExitCode(), 1);
}

// The accessible object of one of the program's windows, asked for from this process.
IAccessible* AccessibleOf(HWND window, LONG objectId)
{
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, objectId, __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

std::string Said(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), LONG child = 0)
{
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    BSTR text = nullptr;
    if (FAILED((object->*get)(id, &text))) return "(failed)";
    std::string result;
    for (UINT i = 0; text && i < SysStringLen(text); ++i) result += static_cast<char>(text[i]);
    SysFreeString(text);
    return result;
}

TEST_F(ProgramTest, AScreenReaderInAnotherProcessHearsTheTranscriptTheCountAndTheTitleBarButtons)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        TProgram program(PROGRAM_EXE);
        ASSERT_TRUE(program.Started);
        TWindow window(program.MainWindow());
        ASSERT_TRUE(window.Complete());

        // Declared per-monitor aware, so the platform does not stretch it.
        using TAwarenessOf = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
        using TAwareness = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
        HMODULE user32 = GetModuleHandleA("user32.dll");
        auto awarenessOf = reinterpret_cast<TAwarenessOf>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
        auto awareness = reinterpret_cast<TAwareness>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
        ASSERT_TRUE(awarenessOf && awareness);
        EXPECT_EQ(awareness(awarenessOf(window.Form)), 2);  // DPI_AWARENESS_PER_MONITOR_AWARE

        IAccessible* transcript = AccessibleOf(window.Transcript, OBJID_CLIENT);
        ASSERT_NE(transcript, nullptr);
        EXPECT_EQ(Said(transcript, &IAccessible::get_accName), "Transcript");
        EXPECT_EQ(Said(transcript, &IAccessible::get_accValue), "");
        transcript->Release();

        IAccessible* wait = AccessibleOf(ControlAt(window.Form, 312, 40), OBJID_CLIENT);
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(Said(wait, &IAccessible::get_accName), "Time left");
        EXPECT_EQ(Said(wait, &IAccessible::get_accValue), "60");
        wait->Release();

        IAccessible* bar = AccessibleOf(window.Form, OBJID_TITLEBAR);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(Said(bar, &IAccessible::get_accName, 1), "Minimize");
        EXPECT_EQ(Said(bar, &IAccessible::get_accName, 2), "Maximize");
        EXPECT_EQ(Said(bar, &IAccessible::get_accName, 3), "Close");
        bar->Release();

        RequestClose(window.Form);
        EXPECT_EQ(program.ExitCode(), 0);
    }
    CoUninitialize();
}

// The prefix's scale, as the display settings set it, for the programs started while it lasts.
class TDisplayScale {
public:
    explicit TDisplayScale(DWORD pixelsPerInch)
    {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &FKey,
                        nullptr);
        DWORD size = sizeof FSaved;
        FHadValue = RegQueryValueExA(FKey, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&FSaved), &size)
                    == ERROR_SUCCESS;
        RegSetValueExA(FKey, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pixelsPerInch), sizeof pixelsPerInch);
    }
    ~TDisplayScale()
    {
        if (FHadValue) RegSetValueExA(FKey, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&FSaved), sizeof FSaved);
        else RegDeleteValueA(FKey, "LogPixels");
        RegCloseKey(FKey);
    }
    TDisplayScale(const TDisplayScale&) = delete;
    TDisplayScale& operator=(const TDisplayScale&) = delete;

private:
    HKEY FKey = nullptr;
    DWORD FSaved = 0;
    bool FHadValue = false;
};

// The program started at a display scale: its window's client area, where its transcript stands,
// and the client area of its Send Command dialog.
struct TLaidOut {
    SIZE Client{}, Dialog{};
    RECT Transcript{};
};

TLaidOut LaidOutAt(DWORD pixelsPerInch, POINT transcriptAt)
{
    TLaidOut laidOut;
    std::unique_ptr<TProgram> program;
    HWND form = nullptr;
    {
        TDisplayScale scale(pixelsPerInch);
        program = std::make_unique<TProgram>(PROGRAM_EXE);
        form = program->MainWindow();  // the program has read the scale once its window shows
    }
    EXPECT_NE(form, nullptr);
    if (!form) return laidOut;
    RECT r;
    GetClientRect(form, &r);
    laidOut.Client = {r.right, r.bottom};
    if (HWND transcript = ControlAt(form, transcriptAt.x, transcriptAt.y)) {
        GetWindowRect(transcript, &laidOut.Transcript);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&laidOut.Transcript), 2);
    }
    SetForegroundWindow(form);
    Keyboard::Chord({VK_CONTROL, 'E'});
    if (HWND dialog = program->WaitForWindow("#32770", "Send Command")) {
        GetClientRect(dialog, &r);
        laidOut.Dialog = {r.right, r.bottom};
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        Eventually([&] { return !IsWindow(dialog); }, 3000);
    }
    RequestClose(form);
    EXPECT_EQ(program->ExitCode(), 0);
    return laidOut;
}

TEST_F(ProgramTest, AtOneAndAHalfTimesTheScaleTheWindowAndItsDialogAreOneAndAHalfTimesAsLarge)
{
    const TLaidOut at96 = LaidOutAt(96, {0, 129});
    const TLaidOut at144 = LaidOutAt(144, {0, 194});
    // The status strip's 20 pixels under the transcript.
    EXPECT_EQ(at96.Client.cx, 442);
    EXPECT_EQ(at96.Client.cy, 318);
    EXPECT_EQ(at144.Client.cx, 663);
    EXPECT_EQ(at144.Client.cy, 477);
    // The transcript below the panel's scaled edge, down to the strip's.
    const RECT expected = {0, 194, 663, 447};
    EXPECT_TRUE(EqualRect(&at144.Transcript, &expected));
    // The dialog is laid out in dialog units of a font given in points: the platform scales it.
    ASSERT_GT(at96.Dialog.cx, 0);
    EXPECT_NEAR(at144.Dialog.cx, 1.5 * at96.Dialog.cx, 0.05 * at96.Dialog.cx);
    EXPECT_NEAR(at144.Dialog.cy, 1.5 * at96.Dialog.cy, 0.05 * at96.Dialog.cy);
}

}  // namespace
