// The title bar used as a person uses it, with real mouse and key input: the system buttons,
// the window menu and its picks, the double-clicks, and the minimised window's press, drag
// and click.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaptionTestKit.h"
#include "ExpectMenuState.h"

namespace {

// Counts close requests and refuses them, so the test form stays.
struct TCloseCounter {
    explicit TCloseCounter(TForm& form)
    {
        form.OnCloseQuery = TCloseQueryEvent::Of(Handler);
    }
    int Count = 0;
    std::function<void(TObject*, bool&)> Handler = [this](TObject*, bool& canClose) {
        ++Count;
        canClose = false;
    };
};

struct TMenuSeen {
    bool Open = false;
    RECT Rect{};
};

// Runs `open`, which opens a menu; once it shows, notes where and types `keys`, one at a
// time, as a person would (a pick may start a modal loop that takes the next keys).
TMenuSeen PickFromMenu(const std::function<void()>& open, const std::vector<WORD>& keys)
{
    TMenuSeen seen;
    TLater look(400, [&] {
        HWND menu = OpenMenuWindow();
        seen.Open = menu != nullptr;
        if (menu) GetWindowRect(menu, &seen.Rect);
    });
    std::vector<std::unique_ptr<TLater>> typing;
    for (size_t i = 0; i < keys.size(); ++i)
        typing.emplace_back(new TLater(450 + 250 * static_cast<DWORD>(i), [key = keys[i]] { KeyPress(key); }));
    const DWORD end = 450 + 250 * static_cast<DWORD>(keys.size());
    TLater safety(end + 500, [] { EndMenu(); });  // nothing stays open whatever the keys did
    open();
    EXPECT_TRUE(PumpUntil([&] { return safety.Ran(); }, end + 3000));
    Pump(200);
    return seen;
}

const UINT NoCommand = 0;

struct TButtonCase {
    const char* Name;
    TFormBorderStyle Style;
    TBorderIcons Icons;
    TCaptionButtonKind Kind;
    UINT Command;
};

const TButtonCase ButtonCases[] = {
    {"close", bsSingle, {biSystemMenu, biMinimize, biMaximize}, cbClose, SC_CLOSE},
    {"minimise", bsSingle, {biSystemMenu, biMinimize, biMaximize}, cbMinimize, SC_MINIMIZE},
    {"maximise", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, cbMaximize, SC_MAXIMIZE},
    {"help", bsDialog, {biSystemMenu, biHelp}, cbHelp, SC_CONTEXTHELP},
    {"maximise without its border icon", bsSingle, {biSystemMenu, biMinimize}, cbMaximize, NoCommand},
};

UINT SysCommandSeen(const TRecorder& recorder)
{
    for (const MSG& m : recorder.Seen)
        if (m.message == WM_SYSCOMMAND) return static_cast<UINT>(m.wParam & 0xFFF0);
    return NoCommand;
}

TEST(CaptionButtons, PressLeaveReleaseDoesNothingComeBackAndItActs)
{
    for (const TButtonCase& c : ButtonCases) {
        SCOPED_TRACE(c.Name);
        TCaptionFixture f(c.Style, c.Icons);
        TCloseCounter closes(*f.Form);
        TVexaCaptionSystemButton* button = f.Caption->Button(c.Kind);
        ASSERT_TRUE(button->Visible());
        const POINT at = f.ButtonCentre(c.Kind);
        const POINT away = f.Screen({f.Caption->TextRect().left + 20, 12});
        const bool enabled = c.Command != NoCommand;

        f.Recorder->Seen.clear();
        MouseTo(at.x, at.y);
        MouseButton(true, true);
        Pump();
        EXPECT_EQ(button->IsDown(), enabled);
        MouseTo(away.x, away.y);
        EXPECT_FALSE(button->IsDown());
        MouseButton(true, false);
        Pump();
        EXPECT_EQ(SysCommandSeen(*f.Recorder), NoCommand);

        MouseTo(at.x, at.y);
        MouseButton(true, true);
        Pump();
        MouseTo(away.x, away.y);
        MouseTo(at.x, at.y);
        EXPECT_EQ(button->IsDown(), enabled);
        MouseButton(true, false);
        Pump(200);
        EXPECT_FALSE(button->IsDown());
        EXPECT_EQ(SysCommandSeen(*f.Recorder), c.Command);
        EXPECT_EQ(closes.Count, c.Command == SC_CLOSE ? 1 : 0);
        EXPECT_EQ(IsIconic(f.Handle()) != 0, c.Command == SC_MINIMIZE);
        EXPECT_EQ(IsZoomed(f.Handle()) != 0, c.Command == SC_MAXIMIZE);
    }
}

TEST(CaptionButtons, RightOrMiddlePressOnAButtonIsConsumed)
{
    TCaptionFixture f;
    const POINT at = f.ButtonCentre(cbMaximize);
    f.Recorder->Seen.clear();
    MouseTo(at.x, at.y);
    MouseButton(false, true);
    MouseButton(false, false);
    Pump(300);
    EXPECT_FALSE(OpenMenuWindow());
    EXPECT_EQ(f.Recorder->Count(WM_NCRBUTTONDOWN) + f.Recorder->Count(WM_NCRBUTTONUP), 0);
    EXPECT_FALSE(IsZoomed(f.Handle()));
}

// Clicks a button where the title bar has it now and waits for the effect.
bool ClickButton(const TCaptionFixture& f, TCaptionButtonKind kind, const std::function<bool()>& effect)
{
    const POINT at = f.ButtonCentre(kind);
    Click(at.x, at.y);
    const bool seen = PumpUntil(effect, 2000);
    Pump(200);
    return seen;
}

TEST(CaptionButtons, MinimiseRestoreMaximiseKeepTheNormalPlace)
{
    TCaptionFixture f;
    const RECT normal = f.Rect();
    HWND h = f.Handle();
    ASSERT_TRUE(ClickButton(f, cbMinimize, [h] { return IsIconic(h) != 0; }));
    // The minimised window's minimise button restores it.
    ASSERT_TRUE(ClickButton(f, cbMinimize, [h] { return !IsIconic(h); }));
    EXPECT_PRED2(SameRect, f.Rect(), normal);
    // Maximise clicked on the minimised window: maximised, the normal place kept for the restore.
    SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump(200);
    ASSERT_TRUE(ClickButton(f, cbMaximize, [h] { return IsZoomed(h) != 0; }));
    ASSERT_TRUE(ClickButton(f, cbMaximize, [h] { return !IsZoomed(h); }));
    EXPECT_PRED2(SameRect, f.Rect(), normal);
}

// A capture taken away mid-press (another window takes it) leaves nothing armed.
TEST(CaptionButtons, ALostCaptureDisarmsTheButton)
{
    TCaptionFixture f;
    TCloseCounter closes(*f.Form);
    TForm other(nullptr);
    const POINT at = f.ButtonCentre(cbClose);
    MouseTo(at.x, at.y);
    MouseButton(true, true);
    Pump();
    ASSERT_TRUE(f.Caption->Button(cbClose)->IsDown());
    SetCapture(other.Handle());
    Pump();
    EXPECT_FALSE(f.Caption->Button(cbClose)->IsDown());
    ReleaseCapture();
    MouseButton(true, false);
    Pump(200);
    EXPECT_EQ(closes.Count, 0);
}

TWindowMenuState StateOf(HMENU menu)
{
    auto enabled = [menu](UINT id) { return !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED); };
    return {enabled(SC_RESTORE), enabled(SC_MOVE), enabled(SC_SIZE), enabled(SC_MINIMIZE), enabled(SC_MAXIMIZE),
            GetMenuDefaultItem(menu, FALSE, 0)};
}

// The platform makes a window's menu only while WS_SYSMENU is set; the component has none.
TEST(CaptionMenu, ItemStatesForNormalMaximisedAndMinimised)
{
    TCaptionFixture f(bsSizeable);
    const struct {
        int Show;
        TWindowMenuState Expected;
    } cases[] = {
        {SW_RESTORE, {false, true, true, true, true, SC_CLOSE}},
        {SW_MAXIMIZE, {true, false, false, true, false, SC_RESTORE}},
        {SW_MINIMIZE, {true, false, false, false, true, SC_RESTORE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Show);
        ShowWindow(f.Handle(), c.Show);
        Pump();
        HMENU menu = f.Caption->PrepareWindowMenu();
        ASSERT_NE(menu, nullptr);
        ExpectMenuState(StateOf(menu), c.Expected);
    }
}

// As from a stored description: attached while the window was never shown, so the platform
// has not yet made the window's menu when WS_SYSMENU goes.
TEST(CaptionMenu, AWindowMenuAlsoWhenAttachedBeforeTheFirstShow)
{
    TForm form(nullptr);
    form.SetBorderStyle(bsSingle);
    form.SetBounds(245, 149, 448, 323);
    auto* caption = new TVexaCaption(&form);
    form.Show();
    Pump();
    HMENU menu = caption->PrepareWindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), UINT(SC_CLOSE));
    const RECT icon = caption->IconRect();
    const RECT wr = WindowRect(form.Handle());
    TMenuSeen seen = PickFromMenu([&] { Click(wr.left + (icon.left + icon.right) / 2, wr.top + 12); }, {VK_ESCAPE});
    EXPECT_TRUE(seen.Open);
}

// A window made without the system menu icon has no window menu: nothing is tracked.
TEST(CaptionMenu, NoneWithoutTheSystemMenuIcon)
{
    TCaptionFixture f(bsSingle, {biMinimize, biMaximize});
    EXPECT_EQ(f.Caption->PrepareWindowMenu(), nullptr);
    const POINT at = f.Screen({f.Caption->TextRect().left + 40, 12});
    for (const std::function<void()>& open : {std::function<void()>([] { AltKey(VK_SPACE); }),
                                              std::function<void()>([&] {
                                                  MouseTo(at.x, at.y);
                                                  MouseButton(false, true);
                                                  MouseButton(false, false);
                                              })}) {
        TMenuSeen seen = PickFromMenu(open, {});
        EXPECT_FALSE(seen.Open);
    }
}

TEST(CaptionMenu, OpenedByTheIconBelowTheTitleBarAndPicksWork)
{
    TCaptionFixture f(bsSizeable);
    const RECT wr = f.Rect();
    const RECT icon = f.Caption->IconRect();
    const POINT at = f.Screen({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    TMenuSeen seen = PickFromMenu([&] { Click(at.x, at.y); }, {'X'});
    EXPECT_TRUE(seen.Open);
    EXPECT_EQ(seen.Rect.left, wr.left + GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(seen.Rect.top, wr.top + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1);
    EXPECT_TRUE(IsZoomed(f.Handle()));
}

TEST(CaptionMenu, OpenedByARightClickOnTheTextAtTheCursor)
{
    TCaptionFixture f(bsSizeable);
    ShowWindow(f.Handle(), SW_MAXIMIZE);
    Pump();
    const POINT at = f.Screen({f.Caption->TextRect().left + 40, 12});
    TMenuSeen seen = PickFromMenu(
        [&] {
            MouseTo(at.x, at.y);
            MouseButton(false, true);
            MouseButton(false, false);
        },
        {'R'});
    EXPECT_TRUE(seen.Open);
    EXPECT_EQ(seen.Rect.left, at.x);
    EXPECT_EQ(seen.Rect.top, at.y);
    EXPECT_FALSE(IsZoomed(f.Handle()));
}

// Without WS_SYSMENU the platform no longer opens the window menu on Alt+Space. Move and Size
// start the platform's keyboard loops (left with Escape: under Xvfb the pointer's own moves
// would steer them).
TEST(CaptionMenu, OpenedByAltSpaceAndEachItemDoesWhatItSays)
{
    TCaptionFixture f(bsSizeable);
    TCloseCounter closes(*f.Form);
    const RECT start = f.Rect();
    HWND h = f.Handle();
    const TRecorder& recorder = *f.Recorder;
    const struct {
        const char* Name;
        std::vector<WORD> Keys;
        std::function<bool()> Done;
    } cases[] = {
        {"move", {'M', VK_ESCAPE}, [&] { return recorder.Count(WM_ENTERSIZEMOVE) == 1 && SameRect(f.Rect(), start); }},
        {"size", {'S', VK_RIGHT, VK_ESCAPE}, [&] { return recorder.Count(WM_ENTERSIZEMOVE) == 2 && SameRect(f.Rect(), start); }},
        {"maximise", {'X'}, [h] { return IsZoomed(h) != 0; }},
        {"restore", {'R'}, [h] { return !IsZoomed(h); }},
        {"minimise", {'N'}, [h] { return IsIconic(h) != 0; }},
        {"restore the minimised one", {'R'}, [h] { return !IsIconic(h); }},
        {"close", {'C'}, [&] { return closes.Count == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Form->BringToFront();
        Pump();
        const RECT wr = f.Rect();
        const int side = GetSystemMetrics(IsIconic(h) ? SM_CYDLGFRAME : SM_CYFRAME);
        TMenuSeen seen = PickFromMenu([] { AltKey(VK_SPACE); }, c.Keys);
        EXPECT_TRUE(seen.Open);
        EXPECT_EQ(seen.Rect.left, std::max(0L, wr.left + side));
        EXPECT_TRUE(PumpUntil(c.Done, 2000));
    }
}

// The keyboard size loop would resize a window whose frame cannot be sized.
TEST(CaptionMenu, SizeIsGreyForAFixedFrame)
{
    TCaptionFixture f(bsSingle);
    const RECT start = f.Rect();
    EXPECT_FALSE(StateOf(f.Caption->PrepareWindowMenu()).Size);
    TMenuSeen seen = PickFromMenu([] { AltKey(VK_SPACE); }, {'S', VK_RIGHT, VK_RIGHT, VK_RETURN, VK_ESCAPE});
    EXPECT_TRUE(seen.Open);
    EXPECT_PRED2(SameRect, f.Rect(), start);
}

TEST(CaptionMenu, AltF4StillCloses)
{
    TCaptionFixture f;
    TCloseCounter closes(*f.Form);
    AltKey(VK_F4);
    EXPECT_TRUE(PumpUntil([&] { return closes.Count == 1; }, 2000));
}

// The second press of a double-click on the icon closes the menu the first opened, and the
// window: it never reaches the platform, which would maximise.
TEST(CaptionDoubleClicks, OnTheIconCloses)
{
    TCaptionFixture f(bsSizeable);
    TCloseCounter closes(*f.Form);
    const RECT icon = f.Caption->IconRect();
    const POINT at = f.Screen({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    TLater safety(2500, [] { EndMenu(); });
    DoubleClick(at.x, at.y);
    EXPECT_TRUE(PumpUntil([&] { return closes.Count == 1; }, 2000));
    Pump(300);
    EXPECT_FALSE(IsZoomed(f.Handle()));
    EXPECT_FALSE(OpenMenuWindow());
    EXPECT_EQ(closes.Count, 1);
}

// Later than the double-click time, the second click only closes the menu; it reopens nothing.
TEST(CaptionDoubleClicks, SlowSecondClickOnTheIconOnlyClosesTheMenu)
{
    TCaptionFixture f(bsSizeable);
    TCloseCounter closes(*f.Form);
    const RECT icon = f.Caption->IconRect();
    const POINT at = f.Screen({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    bool openBefore = false;
    TLater second(GetDoubleClickTime() + 200, [&] {
        openBefore = OpenMenuWindow() != nullptr;
        MouseButton(true, true);
        MouseButton(true, false);
    });
    TLater safety(3000, [] { EndMenu(); });
    Click(at.x, at.y);
    EXPECT_TRUE(PumpUntil([&] { return second.Ran(); }, 2000));
    Pump(400);
    EXPECT_TRUE(openBefore);
    EXPECT_FALSE(OpenMenuWindow());
    EXPECT_FALSE(safety.Ran());
    EXPECT_EQ(closes.Count, 0);
    EXPECT_FALSE(IsZoomed(f.Handle()));
}

TEST(CaptionDoubleClicks, OnTheTextMaximisesAndRestores)
{
    TCaptionFixture f(bsSizeable);
    const POINT at = f.Screen({f.Caption->TextRect().left + 40, 12});
    DoubleClick(at.x, at.y);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(f.Handle()) != 0; }, 2000));
    Pump(600);  // not a third click of the same double-click
    const POINT again = f.Screen({f.Caption->TextRect().left + 40, 12});
    DoubleClick(again.x, again.y);
    EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(f.Handle()); }, 2000));
}

TEST(CaptionDrag, TheTitleBarMovesANormalWindowButNotAMaximisedOne)
{
    TCaptionFixture f(bsSizeable);
    const RECT start = f.Rect();
    POINT at = f.Screen({f.Caption->TextRect().left + 40, 12});
    MouseTo(at.x, at.y);
    // The platform's move loop runs inside the press: the rest of the drag comes from timers.
    TLater first(200, [&] { MouseToNow(at.x + 30, at.y + 20); });
    TLater second(400, [&] { MouseToNow(at.x + 60, at.y + 40); });
    TLater again(600, [&] { MouseToNow(at.x + 60, at.y + 40); });  // a move may bounce back
    TLater release(900, [] { MouseButton(true, false); });
    MouseButton(true, true);
    EXPECT_TRUE(PumpUntil([&] { return f.Rect().left == start.left + 60 && f.Rect().top == start.top + 40; }, 2000))
        << f.Rect() << " from " << start;
    ShowWindow(f.Handle(), SW_MAXIMIZE);
    Pump();
    const RECT zoomed = f.Rect();
    at = f.Screen({f.Caption->TextRect().left + 40, 12});
    MouseTo(at.x, at.y);
    MouseButton(true, true);
    Pump();
    MouseTo(at.x + 60, at.y + 40);
    MouseButton(true, false);
    Pump(300);
    EXPECT_PRED2(SameRect, f.Rect(), zoomed);
}

struct TMinimisedFixture : TCaptionFixture {
    TMinimisedFixture()
    {
        ShowWindow(Handle(), SW_MINIMIZE);
        Pump(200);
    }
    // A point on the minimised window's title bar, clear of its buttons.
    POINT Bar() const { return Screen({Caption->TextRect().left + 10, 12}); }
};

TEST(CaptionMinimised, DraggedItStaysWhereItWasDropped)
{
    TMinimisedFixture f;
    const RECT start = f.Rect();
    const POINT at = f.Bar();
    TLater safety(4000, [] { EndMenu(); });
    MouseTo(at.x, at.y);
    MouseButton(true, true);
    Pump();
    MouseTo(at.x + 40, at.y - 100);
    MouseTo(at.x + 120, at.y - 200);
    // The window follows the mouse while the button is held.
    EXPECT_TRUE(PumpUntil([&] { return f.Rect().left == start.left + 120 && f.Rect().top == start.top - 200; }, 2000))
        << f.Rect();
    MouseButton(true, false);
    Pump(300);
    EXPECT_FALSE(safety.Ran());  // no menu opened
    EXPECT_EQ(f.Rect().left, start.left + 120);
    EXPECT_EQ(f.Rect().top, start.top - 200);
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(f.Handle(), &placement);
    EXPECT_EQ(placement.ptMinPosition.x, start.left + 120);
    EXPECT_EQ(placement.ptMinPosition.y, start.top - 200);
    EXPECT_FALSE(f.Caption->IconicMoving());
    EXPECT_EQ(GetCapture(), nullptr);
}

// Below the window's lower-left corner; a window in the lower half of the screen gets it above,
// so the menu never covers the window.
TEST(CaptionMinimised, AClickShowsItsMenuBelowOrAbove)
{
    TMinimisedFixture f;
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        if (moved) SetWindowPos(f.Handle(), nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        const RECT wr = f.Rect();
        const POINT at = f.Bar();
        TMenuSeen seen = PickFromMenu([&] { Click(at.x, at.y); }, {VK_ESCAPE});
        EXPECT_TRUE(seen.Open);
        EXPECT_EQ(seen.Rect.left, wr.left);
        if (moved) {
            EXPECT_EQ(seen.Rect.top, wr.top + 2 * GetSystemMetrics(SM_CXDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1);
        } else {
            EXPECT_EQ(seen.Rect.bottom, wr.top);
        }
        EXPECT_TRUE(IsIconic(f.Handle()));
        EXPECT_FALSE(f.Caption->IconicPressed());
    }
}

// The first click opens the window menu; the second, quick or paced, restores the window once
// the menu has closed.
TEST(CaptionMinimised, ADoubleClickRestoresAndTheNextClickIsAClick)
{
    for (DWORD gap : {0, 150}) {
        SCOPED_TRACE(gap);
        TMinimisedFixture f;
        TCloseCounter closes(*f.Form);
        const POINT at = f.Bar();
        TLater safety(3000, [] { EndMenu(); });
        MouseTo(at.x, at.y);
        TLater second(gap ? gap : 1, [gap] {
            if (!gap) return;
            MouseButton(true, true);
            MouseButton(true, false);
        });
        if (gap) {
            Click(at.x, at.y);
        } else {
            DoubleClick(at.x, at.y);
        }
        EXPECT_TRUE(PumpUntil([&] { return !IsIconic(f.Handle()); }, 2500));
        EXPECT_FALSE(safety.Ran());
        // Right after the restore, a click on the title bar is an ordinary click.
        const POINT bar = f.Screen({f.Caption->TextRect().left + 40, 12});
        Click(bar.x, bar.y);
        Pump(300);
        EXPECT_EQ(closes.Count, 0);
        EXPECT_FALSE(IsIconic(f.Handle()));
    }
}

TEST(CaptionMinimised, ALostCaptureMidPressLeavesNothingArmed)
{
    TMinimisedFixture f;
    const RECT start = f.Rect();
    const POINT at = f.Bar();
    for (auto takeAway : {std::function<void()>([&] { SendMessageA(f.Handle(), WM_CANCELMODE, 0, 0); }),
                          std::function<void()>([] { ReleaseCapture(); })}) {
        MouseTo(at.x, at.y);
        MouseButton(true, true);
        Pump();
        ASSERT_TRUE(f.Caption->IconicPressed());
        takeAway();
        EXPECT_FALSE(f.Caption->IconicPressed());
        TLater watch(600, [] {});
        bool menuOpened = false;
        TLater probe(400, [&] {
            menuOpened = OpenMenuWindow() != nullptr;
            EndMenu();
        });
        MouseTo(at.x + 50, at.y - 50);
        MouseButton(true, false);
        PumpUntil([&] { return watch.Ran(); }, 2000);
        EXPECT_FALSE(menuOpened);
        EXPECT_PRED2(SameRect, f.Rect(), start);
        MouseTo(at.x, at.y);
    }
}

}  // namespace
