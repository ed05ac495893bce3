// MDI frames and children with painted title bars, driven as a person drives them: which bar is
// drawn active, a child's style around maximise, minimise and restore, the frame's window menu
// acting on a maximised child, a minimised child dragged inside its frame, the MDI keys, and
// what opening and closing children leaves behind.
#include <gtest/gtest.h>

#include <set>

#include "CaptionTestKit.h"

namespace {

const COLORREF ActiveBegin = RGB(0, 0, 128);
const COLORREF InactiveBegin = RGB(128, 128, 128);

LONG Style(HWND window)
{
    return GetWindowLongA(window, GWL_STYLE);
}

// An MDI child of the main form with a caption component of its own, shown.
TVexaCaption* AddChild(const char* caption, int left, int top)
{
    auto* child = new TForm(nullptr);
    child->SetFormStyle(fsMDIChild);
    child->SetCaption(caption);
    child->SetBounds(left, top, 260, 180);
    auto* bar = new TVexaCaption(child);
    child->Show();
    return bar;
}

// A frame, the main form, with two children side by side; the second, made last, is active.
struct TMDIFixture {
    TMDIFixture() : Frame(new TForm(nullptr))
    {
        Frame->SetFormStyle(fsMDIForm);
        Frame->SetCaption("Frame");
        Frame->SetBounds(100, 60, 600, 420);
        Application->SetMainForm(Frame.get());
        FrameBar = new TVexaCaption(Frame.get());
        Frame->Show();
        Bars[0] = AddChild("First", 10, 10);
        Bars[1] = AddChild("Second", 300, 10);
        Pump(200);
    }
    ~TMDIFixture()
    {
        while (Frame->MDIChildCount()) delete Frame->MDIChildren(0);
        Frame.reset();
        Pump(50);
    }
    TForm* Child(int i) const { return Bars[i]->Form(); }

    std::unique_ptr<TForm> Frame;
    TVexaCaption* FrameBar = nullptr;
    TVexaCaption* Bars[2] = {};
};

// Screen point of a window point of the bar's window.
POINT OnBar(TVexaCaption* bar, POINT windowPoint)
{
    const RECT r = WindowRect(bar->Form()->Handle());
    return {r.left + windowPoint.x, r.top + windowPoint.y};
}

POINT TextOf(TVexaCaption* bar)
{
    return OnBar(bar, {bar->TextRect().left + 10, (bar->TextRect().top + bar->TextRect().bottom) / 2});
}

POINT ButtonOf(TVexaCaption* bar, TCaptionButtonKind kind)
{
    const RECT f = bar->Button(kind)->FrameRect();
    return OnBar(bar, {(f.left + f.right) / 2, (f.top + f.bottom) / 2});
}

// The first gradient band, clear of the icon and the texts.
COLORREF BarStart(TVexaCaption* bar)
{
    return WindowPixel(bar->Form()->Handle(), bar->CaptionRect().left, bar->CaptionRect().top);
}

void ControlKey(WORD vk)
{
    Key(VK_CONTROL, true);
    KeyPress(vk);
    Key(VK_CONTROL, false);
}

TEST(CaptionMDI, TheActiveChildOfTheActiveFrameIsPaintedActive)
{
    TMDIFixture f;
    ASSERT_EQ(GetActiveWindow(), f.Frame->Handle());
    ASSERT_EQ(f.Frame->ActiveMDIChild(), f.Child(1));
    EXPECT_TRUE(f.Bars[1]->IsActive());
    EXPECT_FALSE(f.Bars[0]->IsActive());
    EXPECT_EQ(BarStart(f.FrameBar), ActiveBegin);
    EXPECT_EQ(BarStart(f.Bars[1]), ActiveBegin);
    EXPECT_EQ(BarStart(f.Bars[0]), InactiveBegin);

    const POINT first = TextOf(f.Bars[0]);
    Click(first.x, first.y);
    EXPECT_TRUE(PumpUntil([&] { return f.Frame->ActiveMDIChild() == f.Child(0); }, 2000));
    Pump(200);
    EXPECT_TRUE(f.Bars[0]->IsActive());
    EXPECT_FALSE(f.Bars[1]->IsActive());
    EXPECT_EQ(BarStart(f.Bars[0]), ActiveBegin);
    EXPECT_EQ(BarStart(f.Bars[1]), InactiveBegin);

    TForm other(nullptr);
    other.SetBounds(720, 500, 200, 150);
    other.Show();
    Pump(200);
    ASSERT_EQ(GetActiveWindow(), other.Handle());
    EXPECT_FALSE(f.Bars[0]->IsActive());
    EXPECT_EQ(BarStart(f.FrameBar), InactiveBegin);
    EXPECT_EQ(BarStart(f.Bars[0]), InactiveBegin);
    EXPECT_EQ(BarStart(f.Bars[1]), InactiveBegin);
}

// Whichever way the state changes, the child has WS_SYSMENU exactly while it is maximised, and
// its normal place survives the switches.
TEST(CaptionMDI, AChildHasItsWindowMenuStyleOnlyWhileMaximised)
{
    TMDIFixture f;
    TForm* child = f.Child(1);
    const HWND h = child->Handle();
    WINDOWPLACEMENT before = {};
    before.length = sizeof before;
    GetWindowPlacement(h, &before);
    auto press = [&](TCaptionButtonKind kind) {
        const POINT at = ButtonOf(f.Bars[1], kind);
        Click(at.x, at.y);
    };
    auto command = [&](WPARAM code) { SendMessageA(h, WM_SYSCOMMAND, code, 0); };
    const struct {
        const char* Name;
        std::function<void()> Act;
        TWindowState State;
    } steps[] = {
        {"maximise button", [&] { press(cbMaximize); }, wsMaximized},
        {"minimised from maximised", [&] { command(SC_MINIMIZE); }, wsMinimized},
        {"restore button of the minimised child", [&] { press(cbMinimize); }, wsMaximized},
        {"restored from maximised", [&] { command(SC_RESTORE); }, wsNormal},
        {"minimise button", [&] { press(cbMinimize); }, wsMinimized},
        {"restore button", [&] { press(cbMinimize); }, wsNormal},
        {"maximised through WindowState", [&] { child->SetWindowState(wsMaximized); }, wsMaximized},
        {"restored through WindowState", [&] { child->SetWindowState(wsNormal); }, wsNormal},
        {"minimised through WindowState", [&] { child->SetWindowState(wsMinimized); }, wsMinimized},
        {"restored again through WindowState", [&] { child->SetWindowState(wsNormal); }, wsNormal},
        {"maximise command with low bits set", [&] { command(SC_MAXIMIZE | 2); }, wsMaximized},
        {"restore command", [&] { command(SC_RESTORE); }, wsNormal},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Act();
        EXPECT_TRUE(PumpUntil([&] { return child->WindowState() == step.State; }, 2000));
        Pump(GetDoubleClickTime());  // the next click is not the second of a double-click
        EXPECT_EQ((Style(h) & WS_SYSMENU) != 0, step.State == wsMaximized);
        EXPECT_FALSE(Style(f.Child(0)->Handle()) & WS_SYSMENU);
        EXPECT_EQ(f.Frame->WindowState(), wsNormal);
    }
    WINDOWPLACEMENT after = {};
    after.length = sizeof after;
    GetWindowPlacement(h, &after);
    EXPECT_PRED2(SameRect, after.rcNormalPosition, before.rcNormalPosition);
}

// The style saved at attachment is stale later (here: the child was disabled then and is enabled
// now): the switches change WS_SYSMENU alone.
TEST(CaptionMDI, TheStyleSwitchesChangeOnlyTheWindowMenuStyle)
{
    TMDIFixture f;
    auto* child = new TForm(nullptr);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(20, 200, 260, 150);
    child->SetEnabled(false);
    new TVexaCaption(child);
    child->Show();
    child->SetEnabled(true);
    Pump();
    for (WPARAM code : {SC_MAXIMIZE, SC_RESTORE}) {
        SendMessageA(child->Handle(), WM_SYSCOMMAND, code, 0);
        EXPECT_TRUE(IsWindowEnabled(child->Handle()));
        EXPECT_TRUE(IsWindowVisible(child->Handle()));
        EXPECT_EQ((Style(child->Handle()) & WS_SYSMENU) != 0, code == SC_MAXIMIZE);
    }
}

// A pick of the frame's window menu reaches the frame as WM_COMMAND with the cursor where the
// pick was made.
TEST(CaptionMDI, TheFramesWindowMenuActsOnAMaximisedOrMinimisedActiveChild)
{
    const struct {
        const char* Name;
        TWindowState ChildState;
        bool CursorOnFrameBar;
        WPARAM Command;
        bool ToChild;
    } cases[] = {
        {"maximised child, cursor below the frame's bar", wsMaximized, false, SC_MINIMIZE, true},
        {"minimised child, cursor below the frame's bar", wsMinimized, false, SC_MAXIMIZE, true},
        {"maximised child, cursor on the frame's bar", wsMaximized, true, SC_MINIMIZE, false},
        {"normal child", wsNormal, false, SC_MINIMIZE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMDIFixture f;
        TForm* child = f.Child(1);
        child->SetWindowState(c.ChildState);
        // Minimising activates the other child: this one is made active again.
        SendMessageA(f.Frame->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
        Pump();
        ASSERT_EQ(f.Frame->ActiveMDIChild(), child);
        const RECT frame = WindowRect(f.Frame->Handle());
        const POINT at = c.CursorOnFrameBar ? TextOf(f.FrameBar) : POINT{frame.left + 150, frame.top + 200};
        MouseTo(at.x, at.y);
        SendMessageA(f.Frame->Handle(), WM_COMMAND, c.Command, 0);
        Pump();
        const TWindowState commanded = c.Command == SC_MINIMIZE ? wsMinimized : wsMaximized;
        EXPECT_EQ(child->WindowState(), c.ToChild ? commanded : c.ChildState);
        EXPECT_EQ(f.Frame->WindowState(), c.ToChild ? wsNormal : commanded);
    }
}

TEST(CaptionMDI, AMaximisedChildsWindowMenuKeepsCloseAsItsDefault)
{
    const struct {
        TWindowState State;
        UINT Default;
    } cases[] = {{wsNormal, SC_CLOSE}, {wsMaximized, SC_CLOSE}, {wsMinimized, SC_RESTORE}};
    TMDIFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        f.Child(1)->SetWindowState(c.State);
        Pump();
        HMENU menu = f.Bars[1]->PrepareWindowMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), c.Default);
        EXPECT_EQ((GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED) != 0, c.State == wsNormal);
        EXPECT_EQ((GetMenuState(menu, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED) != 0, c.State != wsNormal);
    }
}

// On a child the platform's own handling of the right button stays: no window menu of ours.
TEST(CaptionMDI, ARightClickOnAChildsTextIsLeftToTheDefault)
{
    TMDIFixture f;
    TForm* child = f.Child(0);
    delete f.Bars[0];
    TRecorder recorder(child->Handle());
    f.Bars[0] = new TVexaCaption(child);
    Pump();
    for (bool onChild : {true, false}) {
        SCOPED_TRACE(onChild ? "child" : "frame");
        const POINT at = TextOf(onChild ? f.Bars[0] : f.FrameBar);
        bool menuSeen = false;
        TLater look(400, [&] { menuSeen = OpenMenuWindow() != nullptr; });
        TLater safety(700, [] { EndMenu(); });
        recorder.Seen.clear();
        MouseTo(at.x, at.y);
        MouseButton(false, true);
        MouseButton(false, false);
        EXPECT_TRUE(PumpUntil([&] { return safety.Ran(); }, 3000));
        Pump(200);
        EXPECT_EQ(menuSeen, !onChild);
        EXPECT_EQ(recorder.Count(WM_NCRBUTTONDOWN), onChild ? 1 : 0);
    }
}

TEST(CaptionMDI, AMinimisedChildDraggedStaysInsideItsFrameWhereDropped)
{
    TMDIFixture f;
    TForm* child = f.Child(0);
    child->SetWindowState(wsMinimized);
    Pump(200);
    const HWND h = child->Handle(), client = f.Frame->ClientHandle();
    const RECT start = WindowRect(h);
    const POINT at = TextOf(f.Bars[0]);
    TLater safety(4000, [] { EndMenu(); });
    MouseTo(at.x, at.y);
    MouseButton(true, true);
    Pump();
    MouseTo(at.x + 40, at.y - 60);
    MouseTo(at.x + 80, at.y - 120);
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(h).left == start.left + 80 && WindowRect(h).top == start.top - 120; },
                          2000))
        << WindowRect(h) << " from " << start;
    MouseButton(true, false);
    Pump(300);
    EXPECT_FALSE(safety.Ran());  // no menu opened
    EXPECT_TRUE(IsIconic(h));
    const RECT end = WindowRect(h);
    EXPECT_EQ(end.left, start.left + 80);
    EXPECT_EQ(end.top, start.top - 120);
    POINT dropped = {end.left, end.top};
    ScreenToClient(client, &dropped);
    RECT inside;
    GetClientRect(client, &inside);
    EXPECT_TRUE(PtInRect(&inside, dropped));
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(h, &placement);
    EXPECT_EQ(placement.ptMinPosition.x, dropped.x);
    EXPECT_EQ(placement.ptMinPosition.y, dropped.y);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(CaptionMDI, CtrlF6ActivatesTheNextChildAndCtrlF4ClosesTheActiveOne)
{
    TMDIFixture f;
    TForm* first = f.Child(0);
    TForm* second = f.Child(1);
    ASSERT_EQ(Application->FormCount(), 3);
    ControlKey(VK_F6);
    EXPECT_TRUE(PumpUntil([&] { return f.Frame->ActiveMDIChild() == first; }, 2000));
    Pump();
    EXPECT_EQ(BarStart(f.Bars[0]), ActiveBegin);
    EXPECT_EQ(BarStart(f.Bars[1]), InactiveBegin);
    ControlKey(VK_F4);
    EXPECT_TRUE(PumpUntil([&] { return Application->FormCount() == 2; }, 2000));  // freed
    ASSERT_EQ(f.Frame->MDIChildCount(), 1);
    EXPECT_EQ(f.Frame->MDIChildren(0), second);
    EXPECT_EQ(f.Frame->ActiveMDIChild(), second);
}

// Once loaded, an MDI child's title bar is repainted, and its frame's too when a child is
// maximised; other forms post nothing.
TEST(CaptionMDI, LoadedRepaintsAChildAndItsFrameWhenAChildIsMaximised)
{
    // A filter on a window also yields its children's messages: the queue is read whole.
    auto posted = [] {
        std::set<HWND> to;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_NCPAINT, WM_NCPAINT, PM_REMOVE)) {
            to.insert(msg.hwnd);
            DispatchMessageA(&msg);
        }
        return to;
    };
    const struct {
        const char* Name;
        TFormStyle Style;
        TWindowState SiblingState;
        bool ChildPosted, FramePosted;
    } cases[] = {
        {"a form that is no child", fsNormal, wsMaximized, false, false},
        {"a child beside a normal one", fsMDIChild, wsNormal, true, false},
        {"a child beside a maximised one", fsMDIChild, wsMaximized, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMDIFixture f;
        auto* form = new TForm(nullptr);
        form->SetFormStyle(c.Style);
        form->SetBounds(20, 200, 260, 150);
        form->Show();
        // After the new child: a child made visible restores a maximised one.
        f.Child(0)->SetWindowState(c.SiblingState);
        Pump();
        auto* caption = new TVexaCaption(form);
        Pump();
        caption->Loaded();
        const std::set<HWND> to = posted();
        EXPECT_EQ(to.count(form->Handle()), c.ChildPosted ? 1u : 0u);
        EXPECT_EQ(to.count(f.Frame->Handle()), c.FramePosted ? 1u : 0u);
        if (c.Style != fsMDIChild) delete form;
    }
}

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountWithDescendants(HWND window, LPARAM count)
{
    CountWindow(window, count);
    EnumChildWindows(window, &CountWindow, count);
    return TRUE;
}

// Every window of this thread, top-level or not.
int ThreadWindowCount()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWithDescendants, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(CaptionMDI, OpeningAndClosingChildrenLeavesNoGdiObjectOrWindow)
{
    TMDIFixture f;
    auto openAndClose = [&] {
        TVexaCaption* bar = AddChild("Passing", 20, 200);
        Pump(0);
        SendMessageA(bar->Form()->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return PumpUntil([&] { return Application->FormCount() == 3; }, 2000);
    };
    ASSERT_TRUE(openAndClose());  // whatever the first use of the platform keeps for good
    const int windows = ThreadWindowCount();
    const int headroom = GdiHeadroom();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(openAndClose()) << i;
    EXPECT_EQ(ThreadWindowCount(), windows);
    EXPECT_EQ(GdiHeadroom(), headroom);
}

}  // namespace
