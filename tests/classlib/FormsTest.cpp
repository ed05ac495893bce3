#include <gtest/gtest.h>

#include <vector>

#include "classlib/Application.h"
#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/CustomControl.h"
#include "classlib/Edit.h"
#include "classlib/Forms.h"
#include "classlib/Label.h"
#include "classlib/Panel.h"
#include "classlib/SpeedButton.h"

namespace {

template <typename F>
bool PumpUntil(F done, DWORD ms = 3000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    Application->ProcessMessages();
    return true;
}

void Pump()
{
    PumpUntil([] { return false; }, 100);
}

template <class T>
T* Make(TForm& form, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    T* control = new T(&form);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// A form laid out like the exerciser's window: a panel along the top holding labels and a
// bevel, edits and buttons laid over it, and a panel filling the rest.
struct TTestForm {
    TForm Form{nullptr};
    TPanel* Panel1;
    TBevel* Bevel1;
    TLabel* Label1;
    TLabel* HiddenLabel;
    TButton* ConnectButton;
    TCustomControl* Rest;  // in the place of the transcript
    TButton* DisconnectButton;
    TEdit* HostEdit;
    TEdit* PassWordEdit;
    TSpeedButton* Speed;
    std::vector<String> Clicks;

    TTestForm()
    {
        Form.SetCaption("Varnel Mail");
        Form.SetBorderStyle(bsSingle);
        Form.SetBounds(245, 149, 448, 323);
        Form.SetClientWidth(442);
        Form.SetClientHeight(298);
        Panel1 = Make<TPanel>(Form, &Form, "Panel1", 0, 0, 442, 129);
        Panel1->SetAlign(alTop);
        Bevel1 = Make<TBevel>(Form, Panel1, "Bevel1", 288, 8, 137, 113);
        HiddenLabel = Make<TLabel>(Form, Panel1, "InfoLabel", 80, 152, 44, 13);
        Label1 = Make<TLabel>(Form, Panel1, "Label1", 24, 16, 56, 13);
        Label1->SetCaption("Mail Server ");
        ConnectButton = Make<TButton>(Form, &Form, "ConnectButton", 8, 104, 65, 17);
        ConnectButton->SetCaption("&Connect");
        Rest = Make<TCustomControl>(Form, &Form, "Rest", 0, 129, 442, 169);
        Rest->SetAlign(alClient);
        Rest->SetTabStop(true);
        DisconnectButton = Make<TButton>(Form, &Form, "DisconnectButton", 152, 104, 65, 17);
        DisconnectButton->SetCaption("&Disconnect");
        HostEdit = Make<TEdit>(Form, &Form, "HostEdit", 88, 8, 81, 21);
        PassWordEdit = Make<TEdit>(Form, &Form, "PassWordEdit", 88, 72, 81, 21);
        PassWordEdit->SetPasswordChar('*');
        Speed = Make<TSpeedButton>(Form, Panel1, "Speed", 200, 40, 60, 22);
        Speed->SetCaption("Speed");
        // Tab orders as a stored description sets them: any order, in effect once loaded.
        for (int i = 0; i < Form.ComponentCount(); ++i) Form.Components(i)->SetLoading(true);
        Panel1->SetTabOrder(5);
        ConnectButton->SetTabOrder(2);
        Rest->SetTabOrder(4);
        DisconnectButton->SetTabOrder(3);
        HostEdit->SetTabOrder(0);
        PassWordEdit->SetTabOrder(1);
        for (int i = 0; i < Form.ComponentCount(); ++i) Form.Components(i)->Loaded();
        ConnectButton->OnClick = TNotifyEvent::Of(onClick);
        DisconnectButton->OnClick = TNotifyEvent::Of(onClick);
        Speed->OnClick = TNotifyEvent::Of(onClick);
    }

    struct TClick {
        TTestForm* Self;
        void operator()(TObject* sender) { Self->Clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
    } onClick{this};

    void ShowActive()
    {
        Form.Show();
        SetForegroundWindow(Form.Handle());
        PumpUntil([&] { return GetForegroundWindow() == Form.Handle(); });
    }
};

RECT ChildRect(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(Form, ClientSizeGivesTheWindowSizeOfItsFrame)
{
    TTestForm t;
    EXPECT_EQ(442, t.Form.ClientWidth());
    EXPECT_EQ(298, t.Form.ClientHeight());
    HWND h = t.Form.Handle();
    RECT client, window;
    GetClientRect(h, &client);
    GetWindowRect(h, &window);
    EXPECT_EQ(442, client.right);
    EXPECT_EQ(298, client.bottom);
    EXPECT_EQ(t.Form.Width(), window.right - window.left);
    EXPECT_EQ(t.Form.Height(), window.bottom - window.top);
    EXPECT_EQ("Varnel Mail", t.Form.Caption());
    char text[64];
    GetWindowTextA(h, text, sizeof text);
    EXPECT_STREQ("Varnel Mail", text);
}

TEST(Form, ControlsAreCreatedWhereTheirBoundsSayInTheirTabOrder)
{
    TTestForm t;
    HWND form = t.Form.Handle();
    struct {
        TWinControl* Control;
        RECT Bounds;
    } cases[] = {
        {t.Panel1, {0, 0, 442, 129}},
        {t.ConnectButton, {8, 104, 73, 121}},
        {t.Rest, {0, 129, 442, 298}},
        {t.HostEdit, {88, 8, 169, 29}},
        {t.PassWordEdit, {88, 72, 169, 93}},
    };
    for (const auto& c : cases) {
        RECT r = ChildRect(c.Control->Handle());
        EXPECT_EQ(c.Bounds.left, r.left) << c.Control->Name();
        EXPECT_EQ(c.Bounds.top, r.top) << c.Control->Name();
        EXPECT_EQ(c.Bounds.right, r.right) << c.Control->Name();
        EXPECT_EQ(c.Bounds.bottom, r.bottom) << c.Control->Name();
        EXPECT_EQ(form, GetParent(c.Control->Handle()));
    }
    std::vector<TWinControl*> expected = {t.HostEdit, t.PassWordEdit, t.ConnectButton, t.DisconnectButton, t.Rest, t.Panel1};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(static_cast<int>(i), expected[i]->TabOrder());
    // Tab visits the tab stops in tab order, round the end; the panel is no tab stop.
    t.Form.Show();
    std::vector<TWinControl*> cycle;
    HWND focus = nullptr;
    for (int i = 0; i < 6; ++i) {
        cycle.push_back(t.Form.FindNextControl(focus, true));
        ASSERT_NE(nullptr, cycle.back());
        focus = cycle.back()->Handle();
    }
    std::vector<TWinControl*> stops = {t.HostEdit, t.PassWordEdit, t.ConnectButton, t.DisconnectButton, t.Rest, t.HostEdit};
    EXPECT_EQ(stops, cycle);
    // Whatever the tab order, a control lies on top of the ones created before it.
    EXPECT_EQ(t.ConnectButton->Handle(), ChildWindowFromPointEx(form, {20, 110}, CWP_ALL));
}

LOGFONTA FontOf(TWinControl* control)
{
    LOGFONTA lf = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control->Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

TEST(Form, ChildrenUseTheFormsFontAndTheEditMasksItsText)
{
    TTestForm t;
    t.Form.Font()->SetHeight(-13);
    for (TWinControl* c : {static_cast<TWinControl*>(t.HostEdit), static_cast<TWinControl*>(t.ConnectButton)}) {
        EXPECT_STREQ("MS Sans Serif", FontOf(c).lfFaceName);
        EXPECT_EQ(-13, FontOf(c).lfHeight);
    }
    t.Form.Font()->SetName("Arial");
    EXPECT_STREQ("Arial", FontOf(t.HostEdit).lfFaceName);
    EXPECT_EQ('*', static_cast<char>(SendMessageA(t.PassWordEdit->Handle(), EM_GETPASSWORDCHAR, 0, 0)));
    t.PassWordEdit->SetText("secret");
    EXPECT_EQ("secret", t.PassWordEdit->Text());
}

TEST(Form, PanelAndBevelDrawTheirEdgesAndAClippedLabelStaysInvisible)
{
    TTestForm t;
    t.ShowActive();
    UpdateWindow(t.Form.Handle());
    HDC panel = GetDC(t.Panel1->Handle());
    EXPECT_EQ(ColorToRGB(clBtnHighlight), GetPixel(panel, 0, 0));      // raised outer bevel
    EXPECT_EQ(ColorToRGB(clBtnShadow), GetPixel(panel, 441, 128));
    EXPECT_EQ(ColorToRGB(clBtnShadow), GetPixel(panel, 288, 8));       // lowered box
    EXPECT_EQ(ColorToRGB(clBtnHighlight), GetPixel(panel, 288 + 136, 8 + 112));
    ReleaseDC(t.Panel1->Handle(), panel);
    HDC rest = GetDC(t.Rest->Handle());
    // The label below the panel's bottom edge would start at (80, 23) of the panel below.
    for (int y = 20; y < 40; ++y)
        for (int x = 75; x < 130; ++x) ASSERT_NE(ColorToRGB(clWindowText), GetPixel(rest, x, y)) << x << "," << y;
    ReleaseDC(t.Rest->Handle(), rest);
}

void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys)
{
    std::vector<INPUT> inputs;
    for (auto [key, down] : keys) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = key;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST(Form, TabAndShiftTabMoveTheFocusInTabOrder)
{
    TTestForm t;
    t.ShowActive();
    ASSERT_TRUE(PumpUntil([&] { return t.HostEdit->Focused(); }));
    SendKeys({{VK_TAB, true}, {VK_TAB, false}});
    EXPECT_TRUE(PumpUntil([&] { return t.PassWordEdit->Focused(); }));
    SendKeys({{VK_TAB, true}, {VK_TAB, false}});
    EXPECT_TRUE(PumpUntil([&] { return t.ConnectButton->Focused(); }));
    SendKeys({{VK_SHIFT, true}, {VK_TAB, true}, {VK_TAB, false}, {VK_SHIFT, false}});
    EXPECT_TRUE(PumpUntil([&] { return t.PassWordEdit->Focused(); }));
}

TEST(Form, AltAndTheUnderlinedLetterClicksTheButton)
{
    TTestForm t;
    t.ShowActive();
    SendKeys({{VK_MENU, true}, {'D', true}, {'D', false}, {VK_MENU, false}});
    EXPECT_TRUE(PumpUntil([&] { return !t.Clicks.empty(); }));
    EXPECT_EQ(std::vector<String>{"DisconnectButton"}, t.Clicks);
}

TEST(Form, KeysTheMessageFilterTakesNeverReachTheForm)
{
    TTestForm t;
    t.ShowActive();
    int swallowed = 0;
    auto filter = [&](MSG& msg, bool& handled) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            ++swallowed;
            handled = true;
        }
    };
    Application->OnMessage = TMessageEvent::Of(filter);
    SendKeys({{VK_MENU, true}, {'C', true}, {'C', false}, {VK_MENU, false}});
    PumpUntil([&] { return swallowed >= 2; });
    Pump();
    Application->OnMessage = nullptr;
    EXPECT_GE(swallowed, 2);
    EXPECT_TRUE(t.Clicks.empty());
}

// Mouse input is posted to the window under the point: SendInput moves under Wine and Xvfb
// now and then bounce back to where the pointer was a moment before.
void PostMouse(TWinControl* window, UINT msg, POINT p)
{
    PostMessageA(window->Handle(), msg, msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE ? MK_LBUTTON : 0,
                 MAKELPARAM(p.x, p.y));
    Pump();
}

struct TSpeedCase {
    const char* Name;
    bool ComeBack;  // the mouse returns over the button before the release
    std::vector<String> Clicks;
};

class SpeedButtonMouse : public ::testing::TestWithParam<TSpeedCase> {};

TEST_P(SpeedButtonMouse, ThePressedButtonFollowsTheMouseAndClicksOnlyOnARelease)
{
    TTestForm t;
    t.ShowActive();
    POINT on = {230, 50}, off = {100, 200};
    PostMouse(t.Panel1, WM_LBUTTONDOWN, on);
    EXPECT_TRUE(t.Speed->Down());
    EXPECT_EQ(t.Panel1->Handle(), GetCapture());
    PostMouse(t.Panel1, WM_MOUSEMOVE, off);
    EXPECT_FALSE(t.Speed->Down());
    if (GetParam().ComeBack) {
        PostMouse(t.Panel1, WM_MOUSEMOVE, on);
        EXPECT_TRUE(t.Speed->Down());
    }
    PostMouse(t.Panel1, WM_LBUTTONUP, GetParam().ComeBack ? on : off);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(t.Speed->Down());
    EXPECT_EQ(GetParam().Clicks, t.Clicks);
}

INSTANTIATE_TEST_SUITE_P(Release, SpeedButtonMouse,
                         ::testing::Values(TSpeedCase{"Outside", false, {}},
                                           TSpeedCase{"BackOver", true, {"Speed"}}),
                         [](const auto& info) { return info.param.Name; });

TEST(Form, CloseQueryStartsWithCanCloseTrueAndCanKeepTheFormOpen)
{
    TTestForm t;
    t.Form.Show();
    std::vector<bool> seen;
    bool answer = false;
    auto query = [&](TObject* sender, bool& canClose) {
        EXPECT_EQ(&t.Form, sender);
        seen.push_back(canClose);
        canClose = answer;
    };
    t.Form.OnCloseQuery = TCloseQueryEvent::Of(query);
    Application->SetMainForm(&t.Form);
    SendMessageA(t.Form.Handle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(IsWindowVisible(t.Form.Handle()));

    // Closing the main form ends the application: Run returns.
    answer = true;
    PostMessageA(t.Form.Handle(), WM_CLOSE, 0, 0);
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ((std::vector<bool>{true, true}), seen);
    Application->SetMainForm(nullptr);
}

TEST(Application, RunShowsTheMainFormAndKeepsTheListOfForms)
{
    int before = Application->FormCount();
    {
        TForm main(nullptr), other(nullptr);
        ASSERT_EQ(before + 2, Application->FormCount());
        EXPECT_EQ(&main, Application->Forms(before));
        EXPECT_EQ(&other, Application->Forms(before + 1));
        Application->SetMainForm(&main);
        bool wasVisible = false;
        auto check = [&](MSG& msg, bool&) {
            if (msg.message == WM_APP + 1) {
                wasVisible = IsWindowVisible(main.Handle()) != 0;
                main.Close();
            }
        };
        Application->OnMessage = TMessageEvent::Of(check);
        PostMessageA(nullptr, WM_APP + 1, 0, 0);
        Application->Run();
        Application->OnMessage = nullptr;
        EXPECT_TRUE(wasVisible);
    }
    EXPECT_EQ(before, Application->FormCount());
    EXPECT_EQ(nullptr, Application->MainForm());
}

TEST(Form, BorderStylesAndIconsGiveTheFrameStyles)
{
    struct {
        TFormBorderStyle Border;
        TBorderIcons Icons;
        DWORD Style, NotStyle, ExStyle;
    } cases[] = {
        {bsSingle, {biSystemMenu, biMinimize, biMaximize}, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         WS_THICKFRAME, 0},
        {bsSizeable, {biSystemMenu}, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_MINIMIZEBOX, 0},
        {bsDialog, {biSystemMenu, biMinimize, biHelp}, WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_THICKFRAME,
         WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP},
        {bsToolWindow, {biSystemMenu}, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME, WS_EX_TOOLWINDOW},
        {bsSizeToolWin, {biSystemMenu}, WS_CAPTION | WS_THICKFRAME, 0, WS_EX_TOOLWINDOW},
        {bsNone, {biSystemMenu}, WS_POPUP, WS_CAPTION | WS_SYSMENU, 0},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        form.SetBorderStyle(c.Border);
        form.SetBorderIcons(c.Icons);
        LONG style = GetWindowLongA(form.Handle(), GWL_STYLE);
        LONG exStyle = GetWindowLongA(form.Handle(), GWL_EXSTYLE);
        EXPECT_EQ(c.Style, style & c.Style) << c.Border;
        EXPECT_EQ(0u, style & c.NotStyle) << c.Border;
        EXPECT_EQ(c.ExStyle, exStyle & c.ExStyle) << c.Border;
    }
}

TEST(Form, WindowStateFollowsTheWindowAndBringToFrontActivates)
{
    TForm first(nullptr), second(nullptr);
    first.Show();
    second.Show();
    first.BringToFront();
    EXPECT_EQ(first.Handle(), GetActiveWindow());
    first.SetWindowState(wsMinimized);
    EXPECT_EQ(wsMinimized, first.WindowState());
    first.SetWindowState(wsMaximized);
    EXPECT_EQ(wsMaximized, first.WindowState());
    first.SetWindowState(wsNormal);
    EXPECT_EQ(wsNormal, first.WindowState());
}

}  // namespace

namespace {

TEST(Form, TheIconGoesToTheWindowAndScreenCentreCentresIt)
{
    BYTE andMask[32 * 4] = {}, xorMask[32 * 4] = {};
    HICON icon = CreateIcon(GetModuleHandleA(nullptr), 32, 32, 1, 1, andMask, xorMask);
    ASSERT_NE(nullptr, icon);
    {
        TForm form(nullptr);
        form.SetIcon(icon);
        form.SetPosition(poScreenCenter);
        form.SetBounds(0, 0, 300, 200);
        HWND h = form.Handle();
        EXPECT_EQ(icon, reinterpret_cast<HICON>(SendMessageA(h, WM_GETICON, ICON_BIG, 0)));
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 300) / 2, r.left);
        EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 200) / 2, r.top);
    }
    DestroyIcon(icon);
}

}  // namespace
