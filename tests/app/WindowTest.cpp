// The exerciser's window, built from its stored description inside the test program and driven
// through its controls: keys typed into its fields, clicks on its buttons. A real Dovecot on the
// POP3 port answers the dialogue; the scripted peer plays the servers a test needs to be slow.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/PopTst1.h"
#include "app/Settings.h"
#include "caption/VexaCap.h"
#include "check/CheckCatalog.h"
#include "check/ReportFormat.h"
#include "classlib/IniFiles.h"
#include "classlib/Application.h"
#include "classlib/Button.h"
#include "classlib/Edit.h"
#include "classlib/Label.h"
#include "classlib/Memo.h"
#include "classlib/Panel.h"
#include "classlib/UtilWindow.h"
#include "pop3/Pop3Cli.h"
#include "pop3/SecretCheck.h"
#include "support/Keyboard.h"
#include "support/Pop3Server.h"
#include "support/PumpUntil.h"
#include "support/ScriptedPeer.h"
#include "wait/Wait.h"

namespace {

using namespace PeerScript;
using Lines = std::vector<String>;

// A message of a Maildir the server serves, as the generator wrote it.
struct TStoredMessage {
    int WireSize = 0;   // as LIST counts it: CR LF line ends
    Lines Header;       // up to and with the empty line that ends it
};

// The messages of one account on the server, in the server's order (the names start with
// their times).
std::vector<TStoredMessage> StoredMessages(const char* user)
{
    const char* dir = std::getenv("POP3_SERVER_DIR");
    std::string cur = Pop3ServerFile(dir ? dir : "", "mail\\") + user + "\\cur\\";
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((cur + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::vector<TStoredMessage> messages;
    for (const std::string& name : names) {
        TStoredMessage m;
        m.WireSize = std::stoi(name.substr(name.find(",W=") + 3));
        std::ifstream file(cur + name, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            m.Header.push_back(line);
            if (line.empty()) break;
        }
        messages.push_back(m);
    }
    return messages;
}

// The caption or text a control shows, for the controls that show one.
String Shown(TControl* control)
{
    if (auto* label = dynamic_cast<TLabel*>(control)) return label->Caption();
    if (auto* button = dynamic_cast<TButton*>(control)) return button->Caption();
    if (auto* edit = dynamic_cast<TEdit*>(control)) return edit->Text();
    if (auto* panel = dynamic_cast<TPanel*>(control)) return panel->Caption();
    return "";
}

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Application->Initialize();
        RegisterExerciserComponents();
    }

    void SetUp() override
    {
        DeleteFileA(SettingsFileName().c_str());
        Application->OnException = TExceptionEvent::Of(recordError);
        Open();
    }

    void TearDown() override
    {
        delete form;
        Application->OnException = nullptr;
        DeleteFileA(SettingsFileName().c_str());
    }

    void Open()
    {
        Application->CreateForm(form);
        form->Show();
        SetForegroundWindow(form->Handle());
        PumpFor(100);
    }

    static void PumpFor(DWORD ms)
    {
        PumpUntil([] { return false; }, ms);
    }

    // A click as the button gets it from the mouse, through the message loop.
    static void Click(TWinControl* control)
    {
        PostMessageA(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(control->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    // Replaces the field's text by typing, as a user who selected it all.
    void TypeInto(TEdit* edit, const std::string& text)
    {
        SetFocus(edit->Handle());
        SendMessageA(edit->Handle(), EM_SETSEL, 0, -1);
        if (text.empty()) Keyboard::Chord({VK_DELETE});
        else Keyboard::Type(text);
        ASSERT_TRUE(PumpUntil([&] { return edit->Text() == text; }, 3000)) << edit->Name() << ": " << edit->Text();
    }

    // Runs one button's operation to its end: InfoLabel's last word comes when it returns.
    void RunButton(TWinControl* button, const String& expectedInfo)
    {
        form->InfoLabel->SetCaption("");
        Click(button);
        ASSERT_TRUE(PumpUntil([&] { return EndsWith(form->InfoLabel->Caption(), " ok") ||
                                            EndsWith(form->InfoLabel->Caption(), " failed"); }, 30000));
        EXPECT_EQ(form->InfoLabel->Caption(), expectedInfo);
    }

    static bool EndsWith(const String& s, const String& end)
    {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }

    Lines Transcript() const
    {
        Lines lines;
        TStrings* memo = form->DisplayMemo->Lines();
        for (int i = 0; i < memo->Count(); ++i) lines.push_back(memo->Get(i));
        return lines;
    }

    // The transcript lines from `first` on; an expected line ending in "..." matches any line
    // that begins with the rest (server texts this test does not fix).
    void ExpectTranscriptFrom(size_t first, const Lines& expected)
    {
        Lines got = Transcript();
        ASSERT_EQ(got.size(), first + expected.size()) << Join(got);
        for (size_t i = 0; i < expected.size(); ++i) {
            const String& want = expected[i];
            const String& line = got[first + i];
            if (EndsWith(want, "...")) EXPECT_EQ(line.substr(0, want.size() - 3), want.substr(0, want.size() - 3));
            else EXPECT_EQ(line, want) << "line " << first + i;
        }
    }

    // The message of the exception that Action raises; "" when it raises none.
    static String ErrorOf(const std::function<void()>& Action)
    {
        try {
            Action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }

    static String Join(const Lines& lines)
    {
        String all;
        for (const String& l : lines) all += l + "\n";
        return all;
    }

    // Picks a method from the window menu's Log-in Method submenu with the keys a user presses,
    // all queued at once: the menu's own loop reads them.
    void PickLogInMethod(TPop3LogInMethod method)
    {
        Keyboard::Chord({VK_MENU, VK_SPACE});
        Keyboard::Chord({'L'});
        // The submenu opens on its first item, Automatic; the others follow in their order.
        for (int i = 0; i < (method == pop3Automatic ? 0 : method + 1); ++i) Keyboard::Chord({VK_DOWN});
        Keyboard::Chord({VK_RETURN});
        // A menu left open by a pick that went wrong would hold the test in its loop.
        const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        EXPECT_TRUE(PumpUntil([&] { return form->Pop3Client->LogInMethod() == method; }, 6000))
            << Pop3LogInMethodText(method);
        KillTimer(nullptr, guard);
    }

    // A window menu item's text as the menu shows it; "" for no such item.
    String MenuText(WPARAM Command) const
    {
        char text[64] = {};
        GetMenuStringA(GetSystemMenu(form->Handle(), FALSE), static_cast<UINT>(Command), text, sizeof text,
                       MF_BYCOMMAND);
        return text;
    }

    // Picks a window menu command whose dialog (titled Title) asks for one line, types Line into
    // it and presses Return, as a user does; the operation must end with Info.
    void AnswerMenuDialog(WPARAM Command, const char* Title, const std::string& Line, const String& Info)
    {
        std::thread user([Title, Line] {
            for (int i = 0; i < 1000 && !FindWindowA("#32770", Title); ++i) Sleep(5);
            Sleep(100);
            Keyboard::Type(Line);
            Keyboard::Chord({VK_RETURN});
        });
        form->InfoLabel->SetCaption("");
        PostMessageA(form->Handle(), WM_SYSCOMMAND, Command, 0);
        EXPECT_TRUE(PumpUntil([&] { return form->InfoLabel->Caption() == Info; }, 10000)) << form->InfoLabel->Caption();
        user.join();
    }

    void PointClientAt(const TScriptedPeer& peer, const String& user, const String& password)
    {
        TypeInto(form->HostEdit, "pop3://127.0.0.1:" + peer.PortText());
        TypeInto(form->UserNameEdit, user);
        TypeInto(form->PassWordEdit, password);
    }

    TPOP3ExcercizerForm* form = nullptr;
    std::vector<String> errors;
    std::function<void(TObject*, const Exception&)> recordError = [this](TObject*, const Exception& e) {
        errors.push_back(e.Message());
    };
};

TEST_F(WindowTest, FirstStartShowsEmptyFieldsAndAFullCountdown)
{
    EXPECT_EQ(form->Caption(), "Varnel Mail");
    EXPECT_EQ(form->HostEdit->Text(), "");
    EXPECT_EQ(form->UserNameEdit->Text(), "");
    EXPECT_EQ(form->PassWordEdit->Text(), "");
    EXPECT_EQ(form->MsgNumEdit->Text(), "1");
    EXPECT_EQ(form->MsgLinesEdit->Text(), "0");
    EXPECT_EQ(form->InfoLabel->Caption(), "");
    EXPECT_EQ(form->DisplayMemo->Lines()->Count(), 0);
    EXPECT_EQ(form->Pop3Client->Wait(), form->Wait1);
    EXPECT_EQ(form->Pop3Client->Port(), "pop3");
    EXPECT_EQ(form->Pop3Client->TimeOut(), 15);

    ASSERT_TRUE(IsWindowVisible(form->Wait1->Handle()));
    EXPECT_EQ(form->Wait1->Caption(), "60");
    UpdateWindow(form->Wait1->Handle());
    HDC dc = GetDC(form->Wait1->Handle());
    EXPECT_EQ(GetPixel(dc, 1, 1), ColorToRGB(clWhite));
    // The bar reaches its right end (width less 4) below the number.
    for (int x : {4, 12, 19}) EXPECT_EQ(GetPixel(dc, x, 19), ColorToRGB(clHighlight)) << x;
    EXPECT_EQ(GetPixel(dc, 21, 19), ColorToRGB(clWhite));
    ReleaseDC(form->Wait1->Handle(), dc);
}

// Every control where the stored description puts it, in the order a Tab press walks.
TEST_F(WindowTest, TheControlsStandWhereTheDescriptionPutsThem)
{
    struct TPlace {
        const char* name;
        const char* parent;
        int left, top, width, height;
        const char* text;
        int tabOrder;  // -1: no tab stop
    };
    const TPlace places[] = {
        {"Panel1", "POP3ExcercizerForm", 0, 0, 442, 129, "", -1},
        {"Bevel1", "Panel1", 288, 8, 137, 113, "", -1},
        {"InfoLabel", "Panel1", 80, 152, 44, 13, "", -1},
        {"Label1", "Panel1", 24, 16, 56, 13, "Mail Server ", -1},
        {"Label2", "Panel1", 32, 48, 54, 13, "Username  ", -1},
        {"Label3", "Panel1", 32, 80, 52, 13, "Password  ", -1},
        {"Label4", "Panel1", 296, 16, 83, 13, "Message Number", -1},
        {"Label5", "Panel1", 352, 40, 25, 13, "Lines", -1},
        {"ConnectButton", "POP3ExcercizerForm", 8, 104, 65, 17, "&Connect", 3},
        {"Wait1", "POP3ExcercizerForm", 312, 40, 25, 25, "", -1},
        {"DisplayMemo", "POP3ExcercizerForm", 0, 129, 442, 169, "", 10},
        // The status strip under the transcript: the window is 20 pixels higher for it.
        {"StatusPanel", "POP3ExcercizerForm", 0, 298, 442, 20, "", -1},
        {"StatusLabel", "StatusPanel", 6, 4, 176, 13, "", -1},
        {"ProtectionLabel", "StatusPanel", 188, 4, 250, 13, "Not connected", -1},
        {"DisconnectButton", "POP3ExcercizerForm", 152, 104, 65, 17, "&Disconnect", 5},
        {"HostEdit", "POP3ExcercizerForm", 88, 8, 81, 21, "", 0},
        {"UserNameEdit", "POP3ExcercizerForm", 88, 40, 81, 21, "", 1},
        {"PassWordEdit", "POP3ExcercizerForm", 88, 72, 81, 21, "", 2},
        {"MsgNumEdit", "POP3ExcercizerForm", 384, 16, 33, 21, "1", 6},
        {"ListAllButton", "POP3ExcercizerForm", 80, 104, 65, 17, "List All", 4},
        {"DeleteButton", "POP3ExcercizerForm", 296, 96, 121, 17, "Delete Message", 9},
        {"TopButton", "POP3ExcercizerForm", 296, 72, 121, 17, "Display Header or Lines", 8},
        {"MsgLinesEdit", "POP3ExcercizerForm", 384, 40, 33, 21, "0", 7},
    };
    EXPECT_EQ(form->ClientWidth(), 442);
    EXPECT_EQ(form->ClientHeight(), 318);
    EXPECT_EQ(form->Left(), 245);
    EXPECT_EQ(form->Top(), 149);
    std::vector<TWinControl*> tabCycle(11);
    for (const TPlace& p : places) {
        SCOPED_TRACE(p.name);
        auto* control = dynamic_cast<TControl*>(form->FindComponent(p.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Parent()->Name(), p.parent);
        EXPECT_EQ(control->Left(), p.left);
        EXPECT_EQ(control->Top(), p.top);
        EXPECT_EQ(control->Width(), p.width);
        EXPECT_EQ(control->Height(), p.height);
        EXPECT_EQ(Shown(control), p.text);
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (p.tabOrder >= 0) {
            ASSERT_NE(windowed, nullptr);
            EXPECT_EQ(windowed->TabOrder(), p.tabOrder);
            tabCycle[p.tabOrder] = windowed;
        }
    }
    // The title bar is the caption component's, with its stored colours and fonts.
    ASSERT_NE(form->VexaCaption1, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(form->Handle(), GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_EQ(form->VexaCaption1->ActiveBeginColor(), clNavy);
    EXPECT_EQ(form->VexaCaption1->InactiveEndColor(), clSilver);
    EXPECT_EQ(form->VexaCaption1->NumColors(), 64);
    EXPECT_EQ(form->VexaCaption1->CaptionFont()->Name(), "MS Sans Serif");
    EXPECT_TRUE(form->VexaCaption1->CaptionFont()->Style().Contains(fsBold));
    EXPECT_EQ(form->VexaCaption1->ApplicationName(), "");
    EXPECT_EQ(form->DisplayMemo->Font()->Name(), "Arial");
    EXPECT_EQ(form->HostEdit->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(form->HostEdit->Font()->Height(), -11);
    EXPECT_EQ(form->PassWordEdit->PasswordChar(), '*');

    // Tab walks the tab order, from the host field round to it again.
    SetFocus(form->HostEdit->Handle());
    for (size_t i = 1; i <= tabCycle.size(); ++i) {
        Keyboard::Chord({VK_TAB});
        TWinControl* next = tabCycle[i % tabCycle.size()];
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == next->Handle(); }, 2000)) << next->Name();
    }
}

TEST_F(WindowTest, HostAndUserNameComeBackAfterAClosePasswordNever)
{
    TypeInto(form->HostEdit, "mail.example.test");
    TypeInto(form->UserNameEdit, "zorbak");
    TypeInto(form->PassWordEdit, "never-stored");
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    PumpFor(200);
    ASSERT_TRUE(errors.empty()) << errors.front();

    std::ifstream file(SettingsFileName());
    std::stringstream stored;
    stored << file.rdbuf();
    EXPECT_NE(stored.str().find("[Data]"), std::string::npos);
    EXPECT_NE(stored.str().find("Host=mail.example.test"), std::string::npos);
    EXPECT_NE(stored.str().find("UserName=zorbak"), std::string::npos);
    EXPECT_EQ(stored.str().find("never-stored"), std::string::npos);

    delete form;
    Open();
    EXPECT_EQ(form->HostEdit->Text(), "mail.example.test");
    EXPECT_EQ(form->UserNameEdit->Text(), "zorbak");
    EXPECT_EQ(form->PassWordEdit->Text(), "");
}

TEST_F(WindowTest, AWholeDialogueWithTheServerLandsInTheTranscript)
{
    std::vector<TStoredMessage> stored = StoredMessages(kPop3Dele.user);
    ASSERT_EQ(stored.size(), 3u) << "no mailbox: is the server on port 110 running?";
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Dele.user);
    TypeInto(form->PassWordEdit, kPop3Dele.pass);

    // Alt+C, the Connect button's shortcut: connect, then USER and PASS.
    SetFocus(form->HostEdit->Handle());
    form->InfoLabel->SetCaption("");
    Keyboard::Chord({VK_MENU, 'C'});
    ASSERT_TRUE(PumpUntil([&] { return EndsWith(form->InfoLabel->Caption(), "Pass ok"); }, 30000))
        << form->InfoLabel->Caption() << "\n" << Join(Transcript());
    ExpectTranscriptFrom(0, {"Connected with POP3 server", "< +OK...", "> USER dele", "< +OK...", "> PASS ****",
                             "< +OK Logged in."});

    size_t mark = Transcript().size();
    RunButton(form->ListAllButton, "List All ok");
    EXPECT_EQ(form->MsgNumEdit->Text(), "0");
    Lines listing = {"> LIST", "< +OK 3 messages:...", "*** List begin ***"};
    for (size_t i = 0; i < stored.size(); ++i)
        listing.push_back("MsgNum = " + IntToStr(i + 1) + "       MsgSize = " + IntToStr(stored[i].WireSize));
    listing.push_back("*** List End ***");
    ExpectTranscriptFrom(mark, listing);

    mark = Transcript().size();
    TypeInto(form->MsgNumEdit, "2");
    TypeInto(form->MsgLinesEdit, "0");
    RunButton(form->TopButton, "Top ok");
    Lines message = {"> TOP 2 0", "< +OK...", "*** Message 2 begin ***"};
    message.insert(message.end(), stored[1].Header.begin(), stored[1].Header.end());
    message.push_back("*** Message 2 end ***");
    ExpectTranscriptFrom(mark, message);

    mark = Transcript().size();
    RunButton(form->DeleteButton, "Dele ok");
    ExpectTranscriptFrom(mark, {"> DELE 2", "< +OK Marked to be deleted."});

    mark = Transcript().size();
    form->InfoLabel->SetCaption("");
    Keyboard::Chord({VK_MENU, 'D'});
    ASSERT_TRUE(PumpUntil([&] { return form->InfoLabel->Caption() == "Quit ok"; }, 30000))
        << form->InfoLabel->Caption();
    ExpectTranscriptFrom(mark, {"> QUIT", "< +OK..."});
    EXPECT_EQ(form->Pop3Client->ProtocolState(), pop3Disconnected);

    for (const String& line : Transcript()) EXPECT_EQ(line.find(kPop3Dele.pass), String::npos) << line;
    EXPECT_TRUE(errors.empty());
}

// Connect stops at its first step that fails: one error, one wait at most.
TEST_F(WindowTest, ConnectStopsAtItsFirstFailedStep)
{
    RunButton(form->ConnectButton, "Connect failed");
    ExpectTranscriptFrom(0, {"-ERR No host specified"});

    TScriptedPeer silent({Pause(4000)});  // a greeting that never comes
    PointClientAt(silent, "alice", "pw");
    form->Pop3Client->SetTimeOut(1);
    form->DisplayMemo->Lines()->Clear();
    RunButton(form->ConnectButton, "Connect failed");
    ExpectTranscriptFrom(0, {"Connected with POP3 server", "< "});
}

TEST_F(WindowTest, DisconnectWithoutAConnectionSendsNothingAndSucceeds)
{
    RunButton(form->DisconnectButton, "Quit ok");
    EXPECT_TRUE(Transcript().empty());
}

// A number field that does not hold a number stops every button before anything is sent.
TEST_F(WindowTest, ATextThatIsNoNumberStopsTheButtonWithOneError)
{
    struct TCase {
        const char* button;
        bool linesField;
        const char* text;
    };
    const TCase cases[] = {
        {"TopButton", false, "abc"},
        {"TopButton", true, ""},
        {"DeleteButton", false, "1x"},
        {"ListAllButton", true, "+"},
        {"DeleteButton", false, "99999999999"},
    };
    TScriptedPeer peer({});
    PointClientAt(peer, "alice", "pw");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.button);
        TypeInto(form->MsgNumEdit, c.linesField ? "1" : c.text);
        TypeInto(form->MsgLinesEdit, c.linesField ? c.text : "0");
        errors.clear();
        form->InfoLabel->SetCaption("before");
        Click(static_cast<TWinControl*>(form->FindComponent(c.button)));
        PumpFor(300);
        // List All puts its 0 into the number field first.
        String bad = c.linesField ? String(c.text) : form->MsgNumEdit->Text();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "'" + bad + "' is not a valid integer value");
        EXPECT_EQ(form->InfoLabel->Caption(), "before");
        EXPECT_TRUE(Transcript().empty());
    }
    EXPECT_FALSE(peer.Accepted());
}

// While a reply is awaited, presses on the window are swallowed and window menu commands
// refused: nothing runs, then or later.
TEST_F(WindowTest, AClickOrAMenuCommandDuringAWaitRunsNothing)
{
    TScriptedPeer peer({Hold(), Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                        Send("+OK\r\n")});
    PointClientAt(peer, "alice", "pw");
    HWND wait = form->Wait1->Handle();
    HWND del = form->DeleteButton->Handle();
    HWND window = form->Handle();
    std::thread user([&] {
        // The countdown shows once the client waits for the greeting.
        for (int i = 0; i < 1000 && !IsWindowVisible(wait); ++i) Sleep(5);
        Sleep(50);
        PostMessageA(del, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(del, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        for (WPARAM command : {TPOP3ExcercizerForm::cmClearTranscript, TPOP3ExcercizerForm::cmMessageCount,
                               TPOP3ExcercizerForm::cmSaveMessage, TPOP3ExcercizerForm::cmShowTimings,
                               TPOP3ExcercizerForm::cmCheckServer, TPOP3ExcercizerForm::cmSaveReport})
            PostMessageA(window, WM_SYSCOMMAND, command, 0);
        Sleep(200);
        peer.Release();
    });
    RunButton(form->ConnectButton, "Pass ok");
    user.join();
    PumpFor(300);
    EXPECT_EQ(peer.Received(), (std::vector<std::string>{"USER alice", "PASS pw"}));
    EXPECT_EQ(peer.ReceivedBytes(), "");
    EXPECT_TRUE(peer.Failures().empty());
    EXPECT_EQ(form->InfoLabel->Caption(), "Pass ok");
    EXPECT_EQ(Transcript().front(), "Connected with POP3 server");  // not cleared
    for (const String& line : Transcript()) {
        EXPECT_EQ(line.find("DELE"), String::npos) << line;
        EXPECT_NE(line.rfind("Check of ", 0), 0u) << line;
        EXPECT_NE(line, "*** No server check has run yet: there is no report to save ***");
    }
    EXPECT_FALSE(form->Pop3Client->ShowTimings());
    EXPECT_EQ(form->LastReport(), nullptr);
}

// Between two lines of a listing the client lets the window handle its messages; a click
// handled there must not start a second command inside the listing.
TEST_F(WindowTest, AClickBetweenTwoListingLinesRunsNothing)
{
    std::string listing = "+OK 50 messages\r\n";
    for (int i = 1; i <= 50; ++i) listing += std::to_string(i) + " 100\r\n";
    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                        Send("+OK\r\n"), Expect("LIST"), Send(listing + ".\r\n")});
    PointClientAt(peer, "alice", "pw");
    HWND del = form->DeleteButton->Handle();
    HWND quit = form->DisconnectButton->Handle();
    TNotifyEvent formsHandler = form->Pop3Client->OnListLine;
    auto clickOnThirdLine = [&](TObject* sender) {
        formsHandler(sender);
        if (form->Pop3Client->MsgNum() != 3) return;
        for (HWND button : {del, quit}) {
            PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
    };
    form->Pop3Client->OnListLine = TNotifyEvent::Of(clickOnThirdLine);

    RunButton(form->ListAllButton, "List All ok");
    PumpFor(300);
    EXPECT_EQ(form->InfoLabel->Caption(), "List All ok");
    EXPECT_EQ(peer.Received(), (std::vector<std::string>{"USER alice", "PASS pw", "LIST"}));
    EXPECT_EQ(peer.ReceivedBytes(), "");
    Lines got = Transcript();
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const String& l) { return l.rfind("MsgNum = ", 0) == 0; }), 50);
    EXPECT_EQ(got.back(), "*** List End ***");
    form->Pop3Client->OnListLine = formsHandler;
}

// A long listing keeps the window live: a message posted early is handled while lines are still
// arriving, and the transcript is the same as ever.
TEST_F(WindowTest, AMessagePostedDuringAListingIsHandledBeforeItEnds)
{
    const int count = 20000;
    std::string listing = "+OK\r\n";
    for (int i = 1; i <= count; ++i) listing += std::to_string(i) + " " + std::to_string(1000 + i) + "\r\n";
    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                        Send("+OK\r\n"), Expect("LIST"), Send(listing + ".\r\n")});
    PointClientAt(peer, "alice", "pw");
    int handledAtLine = 0;
    auto note = [&](TMessage& m) {
        if (m.Msg == WM_APP) handledAtLine = form->Pop3Client->MsgNum();
    };
    TUtilWindow observer(nullptr, TWndMethod::Of(note));
    TNotifyEvent formsHandler = form->Pop3Client->OnListLine;
    auto postOnThirdLine = [&](TObject* sender) {
        formsHandler(sender);
        if (form->Pop3Client->MsgNum() == 3) PostMessageA(observer.Handle(), WM_APP, 0, 0);
    };
    form->Pop3Client->OnListLine = TNotifyEvent::Of(postOnThirdLine);

    RunButton(form->ListAllButton, "List All ok");
    form->Pop3Client->OnListLine = formsHandler;
    EXPECT_GE(handledAtLine, 3);
    EXPECT_LT(handledAtLine, count);
    Lines expected = {"Connected with POP3 server", "< +OK hi", "> USER alice", "< +OK", "> PASS ****", "< +OK",
                      "> LIST", "< +OK", "*** List begin ***"};
    for (int i = 1; i <= count; ++i)
        expected.push_back("MsgNum = " + IntToStr(i) + "       MsgSize = " + IntToStr(1000 + i));
    expected.push_back("*** List End ***");
    EXPECT_EQ(Transcript(), expected);
}

// The settings as one value: what Save writes, Load reads back; hosts by name in any case.
TEST(Settings, SaveThenLoadGivesTheSameSettings)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const String file = String(folder) + "varnel-settings-test.ini";
    DeleteFileA(file.c_str());
    const TSettings empty = TSettings::Load(file);
    EXPECT_EQ(empty.Host, "");
    EXPECT_EQ(empty.LogIn, pop3UserPass);
    EXPECT_FALSE(empty.ShowTimings);
    EXPECT_TRUE(empty.Hosts.empty());

    TSettings settings;
    settings.Host = "pop3s://mail.example";
    settings.UserName = "zorbak";
    settings.LogIn = pop3Apop;
    settings.ShowTimings = true;
    settings.Hosts["mail.example"] = {true, "C:\\certs\\ca.pem", "AB:CD", pop3SaslScramSha256, "C:\\tokens\\mail",
                                      pop3InitialResponseNever, "demo",
                                      {"https://id.example", "https://id.example/authorize", "https://id.example/device",
                                       "https://id.example/token", "my-app", "pop3 offline_access", "mail", "Browser"},
                                      "Google"};
    settings.Hosts["other.example"] = {};
    settings.Save(file);
    const TSettings loaded = TSettings::Load(file);
    DeleteFileA(file.c_str());
    EXPECT_EQ(loaded.Host, settings.Host);
    EXPECT_EQ(loaded.UserName, settings.UserName);
    EXPECT_EQ(loaded.LogIn, pop3Apop);
    EXPECT_TRUE(loaded.ShowTimings);
    ASSERT_EQ(loaded.Hosts.size(), 2u);
    const THostOptions options = loaded.OptionsFor("MAIL.Example");
    EXPECT_TRUE(options.StartTls);
    EXPECT_EQ(options.CAFile, "C:\\certs\\ca.pem");
    EXPECT_EQ(options.TrustedCertificate, "AB:CD");
    EXPECT_EQ(options.TokenFile, "C:\\tokens\\mail");
    EXPECT_EQ(options.InitialResponse, pop3InitialResponseNever);
    EXPECT_EQ(options.AuthorizationId, "demo");
    EXPECT_EQ(options.OAuth.Issuer, "https://id.example");
    EXPECT_EQ(options.OAuth.AuthorizationEndpoint, "https://id.example/authorize");
    EXPECT_EQ(options.OAuth.DeviceEndpoint, "https://id.example/device");
    EXPECT_EQ(options.OAuth.TokenEndpoint, "https://id.example/token");
    EXPECT_EQ(options.OAuth.ClientId, "my-app");
    EXPECT_EQ(options.OAuth.Scope, "pop3 offline_access");
    EXPECT_EQ(options.OAuth.Audience, "mail");
    EXPECT_EQ(options.OAuth.Flow, "Browser");
    EXPECT_EQ(options.OAuthPreset, "Google");
    EXPECT_EQ(loaded.OptionsFor("other.example").OAuth.ClientId, "");
    EXPECT_EQ(loaded.LogInFor("MAIL.Example"), pop3SaslScramSha256);
    EXPECT_EQ(loaded.LogInFor("other.example"), pop3Apop);
    EXPECT_EQ(loaded.OptionsFor("other.example").InitialResponse, std::nullopt);
    EXPECT_FALSE(loaded.OptionsFor("unknown.example").StartTls);
}

// A file of an earlier version logs in with APOP where its switch said so; a method this version
// does not know reads as none and stays in the file.
TEST(Settings, AnEarlierVersionsApopSwitchReadsAsApop)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const String file = String(folder) + "varnel-settings-old.ini";
    {
        std::ofstream old(file);
        old << "[Data]\nHost=mail.example\nApop=1\n[mail.example]\nLogInMethod=GSSAPI\n";
    }
    const TSettings loaded = TSettings::Load(file);
    EXPECT_EQ(loaded.LogIn, pop3Apop);
    EXPECT_EQ(loaded.LogInFor("mail.example"), pop3Apop);
    loaded.Save(file);
    EXPECT_EQ(TIniFile(file).ReadString("mail.example", "LogInMethod", ""), "GSSAPI");
    EXPECT_EQ(TSettings::Load(file).LogIn, pop3Apop);
    DeleteFileA(file.c_str());
}

// The server field reaches the client with what the settings file says of the host; a host
// typed as always keeps the stored service and plain text.
TEST_F(WindowTest, TheServerFieldSetsTheClientsHostPortAndProtection)
{
    TIniFile settings(SettingsFileName());
    settings.WriteString("mail.example", "StartTls", "1");
    settings.WriteString("mail.example", "CAFile", "C:\\certs\\ca.pem");
    struct TCase {
        const char* typed;
        const char* host;
        const char* port;
        TPop3Security security;
        const char* caFile;
    };
    const TCase cases[] = {
        {"pop3s://mail.example:1995", "mail.example", "1995", pop3Tls, "C:\\certs\\ca.pem"},
        {"pop3://mail.example", "mail.example", "pop3", pop3StartTls, "C:\\certs\\ca.pem"},
        {"pop3://other.example", "other.example", "pop3", pop3Plain, ""},
        {"mail.example", "mail.example", "pop3", pop3Plain, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(form->HostEdit, c.typed);
        RunButton(form->DisconnectButton, "Quit ok");  // no session: it only takes the fields
        EXPECT_EQ(form->Pop3Client->Host(), c.host);
        EXPECT_EQ(form->Pop3Client->Port(), c.port);
        EXPECT_EQ(form->Pop3Client->Security(), c.security);
        EXPECT_EQ(form->Pop3Client->CAFile(), c.caFile);
    }
    EXPECT_TRUE(Transcript().empty());
}

// pop3s typed in the window, the test root named in the settings file for the host.
TEST_F(WindowTest, APop3sUrlLogsInOverTls)
{
    std::string why;
    const int port = Pop3ServerPort(&why, true);
    ASSERT_NE(port, 0) << why;
    const char* dir = std::getenv("POP3_SERVER_DIR");
    TIniFile(SettingsFileName()).WriteString("localhost", "CAFile", Pop3ServerFile(dir, "pki\\ca.pem"));
    TypeInto(form->HostEdit, "pop3s://localhost:" + std::to_string(port));
    TypeInto(form->UserNameEdit, kPop3Small.user);
    TypeInto(form->PassWordEdit, kPop3Small.pass);
    RunButton(form->ListAllButton, "List All ok");
    Lines got = Transcript();
    ASSERT_GT(got.size(), 2u);
    EXPECT_EQ(got[0], "Connected with POP3 server ::1");  // localhost: ::1, then 127.0.0.1
    EXPECT_EQ(got[1].rfind("TLS: TLS 1.", 0), 0u) << got[1];
    EXPECT_NE(std::find(got.begin(), got.end(), "< +OK Logged in."), got.end());
    EXPECT_EQ(got.back(), "*** List End ***");
    EXPECT_EQ(form->ProtectionLabel->Caption().rfind("Connection: TLS, TLS 1.", 0), 0u)
        << form->ProtectionLabel->Caption();
    RunButton(form->DisconnectButton, "Quit ok");
    EXPECT_EQ(form->ProtectionLabel->Caption(), "Not connected");
}

// An IPv6 address in brackets, with the service's own port: nothing but ::1 can answer.
TEST_F(WindowTest, APop3UrlWithAnIPv6AddressListsTheMailbox)
{
    TypeInto(form->HostEdit, "pop3://[::1]");
    TypeInto(form->UserNameEdit, kPop3Small.user);
    TypeInto(form->PassWordEdit, kPop3Small.pass);
    RunButton(form->ListAllButton, "List All ok");
    Lines got = Transcript();
    ASSERT_GT(got.size(), 2u);
    EXPECT_EQ(got[0], "Connected with POP3 server");
    EXPECT_NE(std::find(got.begin(), got.end(), "< +OK Logged in."), got.end());
    EXPECT_EQ(got.back(), "*** List End ***");
    RunButton(form->DisconnectButton, "Quit ok");
}

// The window menu's own commands, as a pick from the menu delivers them.
TEST_F(WindowTest, TheWindowMenuCommandsRunWithTheFieldsAsTheButtonsDo)
{
    std::vector<TStoredMessage> stored = StoredMessages(kPop3Small.user);
    ASSERT_EQ(stored.size(), 3u);
    HMENU menu = GetSystemMenu(form->Handle(), FALSE);
    char text[64] = {};
    ASSERT_GT(GetMenuStringA(menu, TPOP3ExcercizerForm::cmUniqueIds, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "&Unique IDs\tCtrl+U");
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Small.user);
    TypeInto(form->PassWordEdit, kPop3Small.pass);
    auto pick = [&](WPARAM command, const String& info) {
        form->InfoLabel->SetCaption("");
        PostMessageA(form->Handle(), WM_SYSCOMMAND, command, 0);
        ASSERT_TRUE(PumpUntil([&] { return form->InfoLabel->Caption() == info; }, 30000))
            << form->InfoLabel->Caption() << "\n" << Join(Transcript());
    };

    int32_t total = 0;
    for (const TStoredMessage& m : stored) total += m.WireSize;
    // Ctrl+M, the key the menu shows, from the field that has the focus.
    SetFocus(form->MsgLinesEdit->Handle());
    form->InfoLabel->SetCaption("");
    Keyboard::Chord({VK_CONTROL, 'M'});
    ASSERT_TRUE(PumpUntil([&] { return form->InfoLabel->Caption() == "Stat ok"; }, 30000)) << Join(Transcript());
    EXPECT_EQ(Transcript().back(), "MsgCount = 3       MsgSize = " + IntToStr(total));

    TypeInto(form->MsgNumEdit, "0");
    size_t mark = Transcript().size();
    pick(TPOP3ExcercizerForm::cmUniqueIds, "Uidl ok");
    const Lines all = Transcript();
    Lines ids(all.begin() + mark, all.end());
    ASSERT_EQ(ids.size(), 7u) << Join(ids);
    EXPECT_EQ(ids[0], "> UIDL");
    EXPECT_EQ(ids[2], "*** Uidl begin ***");
    EXPECT_EQ(ids[4].rfind("MsgNum = 2       Uidl = ", 0), 0u) << ids[4];
    EXPECT_EQ(ids[6], "*** Uidl End ***");
    TypeInto(form->MsgNumEdit, "2");
    pick(TPOP3ExcercizerForm::cmUniqueIds, "Uidl ok");
    EXPECT_EQ(Transcript().back(), ids[4]);

    mark = Transcript().size();
    pick(TPOP3ExcercizerForm::cmRetrieveMessage, "Retr ok");
    Lines message = {"> RETR 2", "< +OK...", "*** Message 2 begin ***"};
    message.insert(message.end(), stored[1].Header.begin(), stored[1].Header.end());
    message.insert(message.end(), {"This is small message 2.", "It has a few lines.", "", "Bye from 2."});
    message.push_back("*** Message 2 end ***");
    ExpectTranscriptFrom(mark, message);

    pick(TPOP3ExcercizerForm::cmCapabilities, "Capa ok");
    Lines got = Transcript();
    EXPECT_NE(std::find(got.begin(), got.end(), "UIDL"), got.end());

    // The whole transcript to the clipboard, then away.
    PostMessageA(form->Handle(), WM_SYSCOMMAND, TPOP3ExcercizerForm::cmCopyTranscript, 0);
    PumpFor(100);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(String(static_cast<const char*>(GlobalLock(data))), form->DisplayMemo->Lines()->Text());
    GlobalUnlock(data);
    CloseClipboard();
    PostMessageA(form->Handle(), WM_SYSCOMMAND, TPOP3ExcercizerForm::cmClearTranscript, 0);
    PumpFor(100);
    EXPECT_TRUE(Transcript().empty());

    // APOP from the Log-in Method submenu: checked, remembered for the host, and the next
    // log-in uses it.
    RunButton(form->DisconnectButton, "Quit ok");
    const WPARAM apop = TPOP3ExcercizerForm::LogInMethodCommand(pop3Apop);
    PostMessageA(form->Handle(), WM_SYSCOMMAND, apop, 0);
    PumpFor(100);
    EXPECT_EQ(GetMenuState(menu, apop, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(TIniFile(SettingsFileName()).ReadString(kPop3Host, "LogInMethod", ""), "APOP");
    mark = Transcript().size();
    RunButton(form->ConnectButton, "Apop ok");
    ExpectTranscriptFrom(mark + 2, {"> APOP small ****", "< +OK Logged in."});
    RunButton(form->DisconnectButton, "Quit ok");
}

// The Log-in Method submenu lists every method; a choice reaches the client and stays with the
// host in the server field, also after a restart of the window.
TEST_F(WindowTest, TheLogInMethodIsRememberedPerHost)
{
    const char* const listed[] = {"Automatic", "USER/PASS",     "APOP",    "PLAIN",      "LOGIN",
                                  "CRAM-MD5",  "SCRAM-SHA-1", "SCRAM-SHA-256", "XOAUTH2", "OAUTHBEARER"};
    auto methodsMenu = [this] {
        HMENU menu = GetSystemMenu(form->Handle(), FALSE);
        return GetSubMenu(menu, GetMenuItemCount(menu) - 1);
    };
    HMENU methods = methodsMenu();
    ASSERT_EQ(GetMenuItemCount(methods), static_cast<int>(std::size(listed)));
    for (int i = 0; i < GetMenuItemCount(methods); ++i) {
        char text[32] = {};
        GetMenuStringA(methods, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, listed[i]);
    }
    struct TChoice {
        const char* host;
        TPop3LogInMethod method;
    };
    const TChoice choices[] = {
        {"pop3://alpha.example", pop3SaslScramSha256},
        {"beta.example", pop3SaslXOAuth2},
        {"gamma.example", pop3UserPass},  // never chosen: the default
    };
    for (const TChoice& c : choices) {
        if (c.method == pop3UserPass) continue;
        TypeInto(form->HostEdit, c.host);
        PickLogInMethod(c.method);
    }
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    PumpFor(200);
    delete form;
    Open();
    methods = methodsMenu();
    for (const TChoice& c : choices) {
        SCOPED_TRACE(c.host);
        TypeInto(form->HostEdit, c.host);
        RunButton(form->DisconnectButton, "Quit ok");  // no session: it only takes the fields
        EXPECT_EQ(form->Pop3Client->LogInMethod(), c.method);
        SendMessageA(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(methods), 0);
        const UINT item = static_cast<UINT>(TPOP3ExcercizerForm::LogInMethodCommand(c.method));
        EXPECT_EQ(GetMenuState(methods, item, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    }
    ASSERT_TRUE(errors.empty()) << errors.front();
}

// A master user logs in to another user's mailbox with its own password: PLAIN acting as the
// host's AuthorizationId from the settings file. A wrong master password opens nothing.
TEST_F(WindowTest, TheHostsAuthorizationIdOpensThatUsersMailboxForAMasterUser)
{
    const std::vector<TStoredMessage> demo = StoredMessages("demo");
    ASSERT_EQ(demo.size(), 5u) << "no mailbox: is the server on port 110 running?";
    TIniFile settings(SettingsFileName());
    settings.WriteString(kPop3Host, "LogInMethod", "PLAIN");
    settings.WriteString(kPop3Host, "AuthorizationId", "demo");
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Master.user);
    TypeInto(form->PassWordEdit, kPop3Master.pass);
    RunButton(form->ListAllButton, "List All ok");
    Lines got = Transcript();
    EXPECT_NE(std::find(got.begin(), got.end(), "< +OK Logged in."), got.end()) << Join(got);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const String& l) { return l.rfind("MsgNum = ", 0) == 0; }), 5)
        << Join(got);
    RunButton(form->DisconnectButton, "Quit ok");

    TypeInto(form->PassWordEdit, "not-the-master-pw");
    const size_t mark = Transcript().size();
    RunButton(form->ListAllButton, "List All failed");
    got = Transcript();
    EXPECT_NE(std::find(got.begin() + mark, got.end(), "< -ERR [AUTH] Authentication failed."), got.end()) << Join(got);
    EXPECT_EQ(std::find_if(got.begin() + mark, got.end(), [](const String& l) { return l.rfind("MsgNum = ", 0) == 0; }),
              got.end());
    for (const String& line : got) EXPECT_FALSE(ShowsSecret(line, {kPop3Master.pass})) << line;
    EXPECT_TRUE(errors.empty());
}

// A token method against the server: the token from the host's token file, or from the password
// field when the settings name none; it reaches neither the transcript nor the settings file.
TEST_F(WindowTest, ATokenMethodLogsInWithTheHostsToken)
{
    const String token = Pop3Token(kPop3Small);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const String tokenFile = String(folder) + "varnel-window-token.txt";
    std::ofstream(tokenFile) << token << "\r\n";
    struct TCase {
        TPop3LogInMethod method;
        bool fromFile;
    };
    const TCase cases[] = {{pop3SaslOAuthBearer, false}, {pop3SaslXOAuth2, true}};
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Small.user);
    for (const TCase& c : cases) {
        SCOPED_TRACE(Pop3LogInMethodText(c.method));
        if (c.fromFile) TIniFile(SettingsFileName()).WriteString(kPop3Host, "TokenFile", tokenFile);
        TypeInto(form->PassWordEdit, c.fromFile ? kPop3Small.pass : token);
        PickLogInMethod(c.method);
        const size_t mark = Transcript().size();
        RunButton(form->ConnectButton, "Auth ok");
        const Lines got = Transcript();
        EXPECT_NE(std::find(got.begin() + mark, got.end(), "< +OK Logged in."), got.end()) << Join(got);
        for (const String& line : got) EXPECT_FALSE(ShowsSecret(line, {token})) << line;
        RunButton(form->DisconnectButton, "Quit ok");
    }
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    PumpFor(200);
    std::ifstream file(SettingsFileName());
    std::stringstream stored;
    stored << file.rdbuf();
    EXPECT_NE(stored.str().find("TokenFile=" + tokenFile), std::string::npos) << stored.str();
    EXPECT_EQ(stored.str().find(token), std::string::npos) << stored.str();
    DeleteFileA(tokenFile.c_str());
    delete form;
    Open();
}

// "Send Command...": a line typed into the dialog goes out as typed; the reply and its data
// lines come into the transcript.
TEST_F(WindowTest, SendCommandSendsALineAsTyped)
{
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Small.user);
    TypeInto(form->PassWordEdit, kPop3Small.pass);
    RunButton(form->ConnectButton, "Pass ok");
    auto send = [&](const std::string& line) {
        AnswerMenuDialog(TPOP3ExcercizerForm::cmSendCommand, "Send Command", line, "Send ok");
    };
    size_t mark = Transcript().size();
    send("noop");
    ExpectTranscriptFrom(mark, {"> noop", "< +OK..."});
    mark = Transcript().size();
    send("list");
    ExpectTranscriptFrom(mark, {"> list", "< +OK 3 messages:", "1 ...", "2 ...", "3 ..."});
    RunButton(form->DisconnectButton, "Quit ok");
}

// UTF8 and Language... in the window menu: UTF8 (Ctrl+8) before the log-in sends the user name
// in UTF-8; Language... lists the languages when no tag is typed and chooses the one typed. The
// server's UTF-8 and the echo of what went in UTF-8 show as their characters.
TEST_F(WindowTest, Utf8AndLanguageFromTheWindowMenu)
{
    String user, spanish;
    if (!Utf8Decode("J\xC3\xBCrgen", user) || !Utf8Decode("es Espa\xC3\xB1ol", spanish) ||
        (user + spanish).find('?') != String::npos)
        GTEST_SKIP() << "the system's code page has no u with umlaut or n with tilde";
    EXPECT_EQ(MenuText(TPOP3ExcercizerForm::cmUtf8), "UTF&8\tCtrl+8");
    EXPECT_EQ(MenuText(TPOP3ExcercizerForm::cmLanguage), "Language...");
    const std::string listing = "+OK Language listing follows:\r\ni-default Default language\r\nes Espa\xC3\xB1ol\r\n.\r\n";
    TScriptedPeer peer({Send("+OK ready\r\n"), Expect("UTF8"), Send("+OK UTF8 enabled\r\n"),
                        Expect("USER J\xC3\xBCrgen"), Send("+OK\r\n"), Expect("PASS pw"), Send("+OK logged in\r\n"),
                        Expect("LANG"), Send(listing), Expect("LANG es"), Send("+OK es Idioma cambiado\r\n"),
                        Expect("QUIT"), Send("+OK\r\n")});
    TypeInto(form->HostEdit, "pop3://127.0.0.1:" + peer.PortText());
    form->UserNameEdit->SetText(user);  // in the system's code page, as the field holds what is typed
    TypeInto(form->PassWordEdit, "pw");
    SetFocus(form->PassWordEdit->Handle());
    form->InfoLabel->SetCaption("");
    Keyboard::Chord({VK_CONTROL, '8'});
    ASSERT_TRUE(PumpUntil([&] { return form->InfoLabel->Caption() == "Utf8 ok"; }, 10000)) << Join(Transcript());
    RunButton(form->ConnectButton, "Pass ok");
    AnswerMenuDialog(TPOP3ExcercizerForm::cmLanguage, "Language", "", "Lang ok");
    AnswerMenuDialog(TPOP3ExcercizerForm::cmLanguage, "Language", "es", "Lang ok");
    RunButton(form->DisconnectButton, "Quit ok");
    ExpectTranscriptFrom(0, {"Connected with POP3 server", "< +OK ready", "> UTF8", "< +OK UTF8 enabled",
                             "> USER " + user, "< +OK", "> PASS ****", "< +OK logged in", "> LANG",
                             "< +OK Language listing follows:", "i-default Default language", spanish, "> LANG es",
                             "< +OK es Idioma cambiado", "> QUIT", "< +OK"});
    EXPECT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Failures(), std::vector<std::string>{});
}

// The transcript saved whole: 100,000 lines as they stand, or nothing at all.
TEST_F(WindowTest, SaveTranscriptWritesItWholeOrNotAtAll)
{
    TStrings* lines = form->DisplayMemo->Lines();
    for (int i = 1; i <= 100000; ++i) lines->Add("MsgNum = " + IntToStr(i) + "       MsgSize = 1234");
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const String file = String(folder) + "varnel-transcript.txt";
    DeleteFileA(file.c_str());
    form->SaveTranscript(file);
    std::ifstream saved(file, std::ios::binary);
    std::stringstream all;
    all << saved.rdbuf();
    saved.close();
    EXPECT_EQ(all.str(), lines->Text());
    EXPECT_EQ(GetFileAttributesA((file + ".part").c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(file.c_str());

    const String nowhere = String(folder) + "no-such-folder\\transcript.txt";
    EXPECT_EQ(ErrorOf([&] { form->SaveTranscript(nowhere); }), "Cannot save the transcript to " + nowhere);
    EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The transcript reads like an edit control's text, for tools and screen readers.
TEST_F(WindowTest, TheTranscriptAnswersAsAnEditControl)
{
    RunButton(form->ConnectButton, "Connect failed");
    const String expected = "-ERR No host specified\r\n";
    HWND memo = form->DisplayMemo->Handle();
    EXPECT_EQ(SendMessageA(memo, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(expected.size()));
    char buffer[200];
    EXPECT_EQ(SendMessageA(memo, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)),
              static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(String(buffer), expected);
    char small[6];
    EXPECT_EQ(SendMessageA(memo, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 5);
    EXPECT_EQ(String(small), "-ERR ");
}

// The number fields belong to the operations on a message: a stray letter there never keeps a
// user from logging in or out.
TEST_F(WindowTest, ConnectAndDisconnectDoNotReadTheNumberFields)
{
    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"), Send("+OK\r\n"),
                        Expect("QUIT"), Send("+OK bye\r\n")});
    PointClientAt(peer, "alice", "pw");
    TypeInto(form->MsgNumEdit, "1x");
    TypeInto(form->MsgLinesEdit, "");
    RunButton(form->ConnectButton, "Pass ok");
    RunButton(form->DisconnectButton, "Quit ok");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Received(), (std::vector<std::string>{"USER alice", "PASS pw", "QUIT"}));
}

// A List All refused while a message comes in leaves the number field alone, so that the next
// Delete goes to the message the user chose.
TEST_F(WindowTest, ARefusedListAllLeavesTheMessageNumber)
{
    std::string message = "+OK\r\n";
    for (int i = 1; i <= 50; ++i) message += "line " + std::to_string(i) + "\r\n";
    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"), Send("+OK\r\n"),
                        Expect("TOP 2 50"), Send(message + ".\r\n")});
    PointClientAt(peer, "alice", "pw");
    TypeInto(form->MsgNumEdit, "2");
    TypeInto(form->MsgLinesEdit, "50");
    HWND listAll = form->ListAllButton->Handle();
    TNotifyEvent formsHandler = form->Pop3Client->OnMessageLine;
    int lines = 0;
    auto clickOnThirdLine = [&](TObject* sender) {
        formsHandler(sender);
        if (++lines != 3) return;
        PostMessageA(listAll, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(listAll, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    form->Pop3Client->OnMessageLine = TNotifyEvent::Of(clickOnThirdLine);
    RunButton(form->TopButton, "Top ok");
    PumpFor(300);
    form->Pop3Client->OnMessageLine = formsHandler;
    EXPECT_EQ(form->MsgNumEdit->Text(), "2");
    EXPECT_EQ(form->InfoLabel->Caption(), "Top ok");
    EXPECT_EQ(peer.ReceivedBytes(), "");
}

// The fields are what the window talks to: another server, port, protection or user name in
// them ends the open session with QUIT, and the next operation goes where they say.
TEST_F(WindowTest, AnotherServerInTheFieldsEndsTheOpenSession)
{
    TScriptedPeer first({Send("+OK first\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                         Send("+OK\r\n"), Expect("QUIT"), Send("+OK bye\r\n")});
    TScriptedPeer second({Send("+OK second\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                          Send("+OK\r\n"), Expect("LIST"), Send("+OK\r\n1 10\r\n.\r\n")});
    PointClientAt(first, "alice", "pw");
    RunButton(form->ConnectButton, "Pass ok");
    TypeInto(form->HostEdit, "pop3://127.0.0.1:" + second.PortText());
    const size_t mark = Transcript().size();
    RunButton(form->ListAllButton, "List All ok");
    ExpectTranscriptFrom(mark, {"*** The fields say alice at 127.0.0.1:" + second.PortText() +
                                    " (plain text): the session with alice at 127.0.0.1:" + first.PortText() +
                                    " (plain text) ends ***",
                                "> QUIT", "< +OK bye", "Connected with POP3 server", "< +OK second", "> USER alice",
                                "< +OK", "> PASS ****", "< +OK", "> LIST", "< +OK", "*** List begin ***",
                                "MsgNum = 1       MsgSize = 10", "*** List End ***"});
    for (const TScriptedPeer* peer : {&first, &second}) {
        EXPECT_TRUE(peer->WaitDone());
        EXPECT_EQ(peer->Failures(), std::vector<std::string>{});
    }
}

TEST_F(WindowTest, AnotherUserNameInTheFieldsEndsTheOpenSession)
{
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Small.user);
    TypeInto(form->PassWordEdit, kPop3Small.pass);
    RunButton(form->ConnectButton, "Pass ok");
    TypeInto(form->UserNameEdit, kPop3Dele.user);
    TypeInto(form->PassWordEdit, kPop3Dele.pass);
    const size_t mark = Transcript().size();
    RunButton(form->ListAllButton, "List All ok");
    const String server = String(" at ") + kPop3Host + ":pop3 (plain text)";
    const Lines got = Transcript();
    ASSERT_GT(got.size(), mark + 6) << Join(got);
    EXPECT_EQ(got[mark], "*** The fields say " + String(kPop3Dele.user) + server + ": the session with " +
                             kPop3Small.user + server + " ends ***");
    EXPECT_EQ(got[mark + 1], "> QUIT");
    EXPECT_EQ(got[mark + 3], "Connected with POP3 server");
    EXPECT_EQ(got[mark + 5], "> USER " + String(kPop3Dele.user));
    EXPECT_EQ(got.back(), "*** List End ***");
    RunButton(form->DisconnectButton, "Quit ok");
}

// A mailbox over 2 GiB and a message over 4 GiB show their real sizes.
TEST_F(WindowTest, SizesPast32BitsShowWhole)
{
    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"), Send("+OK\r\n"),
                        Expect("STAT"), Send("+OK 2 5000000100\r\n"), Expect("LIST"),
                        Send("+OK\r\n1 100\r\n2 5000000000\r\n.\r\n")});
    PointClientAt(peer, "alice", "pw");
    form->InfoLabel->SetCaption("");
    PostMessageA(form->Handle(), WM_SYSCOMMAND, TPOP3ExcercizerForm::cmMessageCount, 0);
    ASSERT_TRUE(PumpUntil([&] { return form->InfoLabel->Caption() == "Stat ok"; }, 30000)) << Join(Transcript());
    EXPECT_EQ(Transcript().back(), "MsgCount = 2       MsgSize = 5000000100");
    RunButton(form->ListAllButton, "List All ok");
    const Lines got = Transcript();
    EXPECT_EQ(got[got.size() - 2], "MsgNum = 2       MsgSize = 5000000000");
}

// Show Timings: a check item of the window menu, picked or on its key; every status line then
// ends with its round trip; the choice comes back with the window.
TEST_F(WindowTest, ShowTimingsIsToggledByTheMenuAndRemembered)
{
    HMENU menu = GetSystemMenu(form->Handle(), FALSE);
    const WPARAM item = TPOP3ExcercizerForm::cmShowTimings;
    char text[64] = {};
    ASSERT_GT(GetMenuStringA(menu, item, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "Show T&imings\tCtrl+T");
    auto checked = [&] { return (GetMenuState(GetSystemMenu(form->Handle(), FALSE), item, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    auto stored = [] { return TIniFile(SettingsFileName()).ReadString("Data", "ShowTimings", ""); };
    EXPECT_FALSE(checked());
    EXPECT_FALSE(form->Pop3Client->ShowTimings());

    PostMessageA(form->Handle(), WM_SYSCOMMAND, item, 0);
    ASSERT_TRUE(PumpUntil([&] { return form->Pop3Client->ShowTimings(); }, 3000));
    EXPECT_TRUE(checked());
    EXPECT_EQ(stored(), "1");
    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                        Send("-ERR [AUTH] no\r\n")});
    PointClientAt(peer, "alice", "pw");
    RunButton(form->ConnectButton, "Pass failed");
    const std::regex timed(R"(< (\+OK hi|\+OK|-ERR \[AUTH\] no)   \(\d+\.\d ms\))");
    int timedLines = 0;
    for (const String& line : Transcript())
        if (line.rfind("< ", 0) == 0) {
            EXPECT_TRUE(std::regex_match(line, timed)) << line;
            ++timedLines;
        }
    EXPECT_EQ(timedLines, 3);

    delete form;
    Open();
    EXPECT_TRUE(form->Pop3Client->ShowTimings());
    EXPECT_TRUE(checked());
    SetFocus(form->HostEdit->Handle());
    Keyboard::Chord({VK_CONTROL, 'T'});
    ASSERT_TRUE(PumpUntil([&] { return !form->Pop3Client->ShowTimings(); }, 3000));
    EXPECT_FALSE(checked());
    EXPECT_EQ(stored(), "0");
}

// The status strip, where InfoLabel's text never shows: the last operation with its time, and
// the connection's protection.
TEST_F(WindowTest, TheStatusStripShowsTheLastOperationAndTheProtection)
{
    // Inside the window and inside its strip, so that a person sees them.
    RECT client, strip;
    GetClientRect(form->Handle(), &client);
    GetWindowRect(form->StatusPanel->Handle(), &strip);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&strip), 2);
    EXPECT_TRUE(IsWindowVisible(form->StatusPanel->Handle()));
    EXPECT_EQ(strip.bottom, client.bottom);
    for (TLabel* label : {form->StatusLabel, form->ProtectionLabel}) {
        EXPECT_LE(label->Left() + label->Width(), form->StatusPanel->Width()) << label->Name();
        EXPECT_LE(label->Top() + label->Height(), form->StatusPanel->Height()) << label->Name();
    }
    EXPECT_EQ(form->StatusLabel->Caption(), "");
    EXPECT_EQ(form->ProtectionLabel->Caption(), "Not connected");

    TScriptedPeer peer({Send("+OK hi\r\n"), Expect("USER alice"), Send("+OK\r\n"), Expect("PASS pw"),
                        Send("+OK\r\n"), Expect("QUIT"), Send("+OK bye\r\n")});
    PointClientAt(peer, "alice", "pw");
    const std::regex withTime(R"((.*)   \(\d+\.\d ms\))");
    const String refused = "pop3://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    const struct {
        String server;  // "": as the field stands
        TWinControl* button;
        const char* info;
        const char* protection;
    } steps[] = {
        {"", form->ConnectButton, "Pass ok", "Connection: plain"},
        {"", form->DisconnectButton, "Quit ok", "Not connected"},
        {refused, form->ListAllButton, "List All failed", "Not connected"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.info);
        if (!step.server.empty()) TypeInto(form->HostEdit, step.server);
        RunButton(step.button, step.info);
        std::smatch match;
        const String status = form->StatusLabel->Caption();
        ASSERT_TRUE(std::regex_match(status, match, withTime)) << status;
        EXPECT_EQ(match[1].str(), step.info);
        EXPECT_EQ(form->ProtectionLabel->Caption(), step.protection);
    }
}

// The message with CR LF in its file, a 1,000-character line, lines starting with ".", bare CR
// and 8-bit bytes, saved as its Maildir file holds it; a file that cannot be written leaves
// nothing behind and says so.
TEST_F(WindowTest, SaveMessageWritesTheMessageWholeOrNotAtAll)
{
    char text[64] = {};
    ASSERT_GT(GetMenuStringA(GetSystemMenu(form->Handle(), FALSE), TPOP3ExcercizerForm::cmSaveMessage, text,
                             sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "Save Messa&ge...\tCtrl+G");
    std::string why;
    const std::string stored = Pop3MaildirMessage(kPop3Octets, 1, &why);
    ASSERT_NE(stored, "") << why;
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Octets.user);
    TypeInto(form->PassWordEdit, kPop3Octets.pass);
    TypeInto(form->MsgNumEdit, "1");
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    auto exists = [](const String& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; };

    const String file = String(folder) + "varnel-message.eml";
    DeleteFileA(file.c_str());
    EXPECT_TRUE(form->SaveMessage(file));
    EXPECT_EQ(form->InfoLabel->Caption(), "Save Message ok");
    std::ifstream saved(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    saved.close();
    EXPECT_TRUE(bytes == stored) << bytes.size() << " bytes saved, " << stored.size() << " stored";
    EXPECT_FALSE(exists(file + ".part"));
    const String octets = IntToStr(static_cast<long long>(stored.size()));
    ExpectTranscriptFrom(Transcript().size() - 3, {"> RETR 1", "< +OK " + octets + " octets", octets + " octets"});
    DeleteFileA(file.c_str());

    // A message the server does not have: no file, and no error beyond the server's.
    TypeInto(form->MsgNumEdit, "9");
    EXPECT_FALSE(form->SaveMessage(file));
    EXPECT_EQ(form->InfoLabel->Caption(), "Save Message failed");
    EXPECT_FALSE(exists(file));

    TypeInto(form->MsgNumEdit, "1");
    const String nowhere = String(folder) + "no-such-folder\\message.eml";
    EXPECT_EQ(ErrorOf([&] { form->SaveMessage(nowhere); }), "Cannot save message 1 to " + nowhere);
    EXPECT_EQ(form->InfoLabel->Caption(), "Save Message failed");
    EXPECT_FALSE(exists(nowhere));
    EXPECT_FALSE(exists(nowhere + ".part"));
    RunButton(form->DisconnectButton, "Quit ok");
}

// Check Server runs the check with what the fields say, as the buttons run their commands, and
// puts its report into the transcript; Save Report writes that report's page.
TEST_F(WindowTest, CheckServerPutsItsReportInTheTranscriptAndSaveReportWritesItsPage)
{
    EXPECT_EQ(MenuText(TPOP3ExcercizerForm::cmCheckServer), "Chec&k Server...\tCtrl+K");
    EXPECT_EQ(MenuText(TPOP3ExcercizerForm::cmSaveReport), "Sa&ve Report...\tCtrl+H");

    // Before a check there is nothing to save, and no dialog asks where.
    SetFocus(form->HostEdit->Handle());
    Keyboard::Chord({VK_CONTROL, 'H'});
    const String none = "*** No server check has run yet: there is no report to save ***";
    EXPECT_TRUE(PumpUntil([&] { return !Transcript().empty() && Transcript().back() == none; }, 3000));

    // The host typed bare: its session stays in plain text, but the check's STLS trusts the
    // host's roots from the settings file.
    TIniFile(SettingsFileName()).WriteString(kPop3Host, "CAFile", Pop3ServerFile(std::getenv("POP3_SERVER_DIR"), "pki\\ca.pem"));
    TypeInto(form->HostEdit, kPop3Host);
    TypeInto(form->UserNameEdit, kPop3Secure.user);
    TypeInto(form->PassWordEdit, kPop3Secure.pass);
    const size_t before = Transcript().size();
    form->InfoLabel->SetCaption("");
    Keyboard::Chord({VK_CONTROL, 'K'});
    ASSERT_TRUE(PumpUntil([&] { return EndsWith(form->InfoLabel->Caption(), " ok") ||
                                        EndsWith(form->InfoLabel->Caption(), " failed"); }, 300000));
    EXPECT_EQ(form->InfoLabel->Caption(), "Check Server ok");
    const TCheckReport* report = form->LastReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Server, "pop3://127.0.0.1:110");
    EXPECT_TRUE(report->Reachable);
    const auto logIn = std::find_if(report->Results.begin(), report->Results.end(),
                                    [](const TCheckResult& r) { return r.Name == Checks::LogIn.Name; });
    ASSERT_NE(logIn, report->Results.end());
    EXPECT_EQ(logIn->Verdict, TCheckVerdict::Pass) << logIn->Detail;
    const auto chain = std::find_if(report->Results.begin(), report->Results.end(),
                                    [](const TCheckResult& r) { return r.Name == Checks::Chain.Name; });
    ASSERT_NE(chain, report->Results.end());
    EXPECT_EQ(chain->Verdict, TCheckVerdict::Pass) << chain->Detail;
    ExpectTranscriptFrom(before, ReportTextLines(*report));
    for (const String& line : Transcript()) EXPECT_EQ(line.find(kPop3Secure.pass), String::npos) << line;

    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    auto exists = [](const String& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; };
    const String file = String(folder) + "varnel-report.html";
    DeleteFileA(file.c_str());
    form->SaveReport(file);
    std::ifstream saved(file, std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    saved.close();
    EXPECT_EQ(page, ReportHtml(*report));
    EXPECT_FALSE(exists(file + ".part"));
    DeleteFileA(file.c_str());

    const String nowhere = String(folder) + "no-such-folder\\report.html";
    EXPECT_EQ(ErrorOf([&] { form->SaveReport(nowhere); }), "Cannot save the report to " + nowhere);
    EXPECT_FALSE(exists(nowhere));
    EXPECT_FALSE(exists(nowhere + ".part"));
}

// Check Server between a log-in and a listing: the check's own clients, freed when it ends, leave
// the window's client its time-out. A List All that the server never answers then ends after
// that time-out, and says so.
TEST_F(WindowTest, AListingAfterCheckServerStillEndsAfterItsTimeOut)
{
    // A server that takes one client at a time: the window's session holds it, so the check's
    // first session waits for a greeting until its time-out, on the window's wait control.
    TScriptedPeer server({Serve([](const std::vector<std::string>& lines) {
        if (lines.empty()) return std::string("+OK ready\r\n");
        std::string replies;
        for (const std::string& line : lines) {
            if (line == "LIST") continue;  // never answered
            const bool known = line.rfind("USER ", 0) == 0 || line.rfind("PASS ", 0) == 0 || line == "QUIT";
            replies += known ? "+OK\r\n" : "-ERR not here\r\n";
        }
        return replies;
    })}, 0);
    PointClientAt(server, "alice", "alice-pw");
    form->Pop3Client->SetTimeOut(2);
    RunButton(form->ConnectButton, "Pass ok");
    form->InfoLabel->SetCaption("");
    Keyboard::Chord({VK_CONTROL, 'K'});
    ASSERT_TRUE(PumpUntil([&] { return EndsWith(form->InfoLabel->Caption(), " ok") ||
                                        EndsWith(form->InfoLabel->Caption(), " failed"); }, 120000));
    ASSERT_NE(form->LastReport(), nullptr);
    EXPECT_FALSE(form->LastReport()->Reachable);

    const size_t mark = Transcript().size();
    RunButton(form->ListAllButton, "List All failed");
    const Lines all = Transcript();
    const Lines got(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "> LIST");
    EXPECT_NE(std::find(got.begin(), got.end(), "-ERR Receive Timeout"), got.end()) << Join(got);
    EXPECT_EQ(form->Pop3Client->ProtocolState(), pop3Disconnected);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
