#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/Application.h"
#include "classlib/CustomControl.h"
#include "classlib/ObjectWndProc.h"
#include "classlib/SpeedButton.h"

namespace {

// A top-level window to put controls on.
class THostWindow : public TWinControl {
public:
    explicit THostWindow(TComponent* owner) : TWinControl(owner) { SetBounds(100, 100, 300, 200); }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        p.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE;
        p.WndParent = nullptr;
    }
};

// Records what its Paint saw and draws a red square at its top-left corner.
class TPaintProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Paints = 0;
    bool CanvasHadHandle = false;
    String CanvasFontName;

protected:
    void Paint() override
    {
        ++Paints;
        CanvasHadHandle = Canvas()->Handle() != nullptr;
        CanvasFontName = Canvas()->Font()->Name();
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->Pen()->SetColor(clRed);
        Canvas()->Rectangle(0, 0, 4, 4);
    }
};

// Records the mouse operations it receives.
class TMouseProbe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    struct TCall {
        char Kind;  // 'D'own, 'M'ove, 'U'p
        TMouseButton Button;
        int X, Y;
        bool operator==(const TCall& o) const
        {
            return Kind == o.Kind && Button == o.Button && X == o.X && Y == o.Y;
        }
    };
    std::vector<TCall> Calls;

protected:
    void MouseDown(TMouseButton b, TShiftState, int x, int y) override { Calls.push_back({'D', b, x, y}); }
    void MouseMove(TShiftState, int x, int y) override { Calls.push_back({'M', mbLeft, x, y}); }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override { Calls.push_back({'U', b, x, y}); }
};

void Pump()
{
    for (int i = 0; i < 5; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

TEST(CustomControl, PaintRunsWithACanvasOnTheWindowAndTheControlsFont)
{
    THostWindow host(nullptr);
    auto* probe = new TPaintProbe(&host);
    probe->SetBounds(10, 10, 50, 30);
    probe->Font()->SetName("Arial");
    probe->SetParent(&host);
    host.HandleNeeded();
    UpdateWindow(probe->Handle());
    ASSERT_GE(probe->Paints, 1);
    EXPECT_TRUE(probe->CanvasHadHandle);
    EXPECT_EQ("Arial", probe->CanvasFontName);
    EXPECT_EQ(nullptr, probe->Canvas()->Handle());  // only valid during Paint
    HDC dc = GetDC(probe->Handle());
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 1, 1));
    EXPECT_EQ(ColorToRGB(clBtnFace), GetPixel(dc, 10, 10));
    ReleaseDC(probe->Handle(), dc);
}

TEST(Control, ChildrenFollowTheParentsFontUntilGivenTheirOwn)
{
    THostWindow host(nullptr);
    auto* follower = new TPaintProbe(&host);
    auto* own = new TPaintProbe(&host);
    follower->SetParent(&host);
    own->SetParent(&host);
    own->Font()->SetHeight(-20);
    host.Font()->SetName("Arial");
    EXPECT_EQ("Arial", follower->Font()->Name());
    EXPECT_TRUE(follower->ParentFont());
    EXPECT_EQ("MS Sans Serif", own->Font()->Name());
    EXPECT_FALSE(own->ParentFont());
}

TEST(Control, AlignedChildrenFillTheTopAndTheBottomAndThenTheRest)
{
    THostWindow host(nullptr);
    auto* client = new TPaintProbe(&host);
    auto* bottom = new TPaintProbe(&host);
    auto* top = new TPaintProbe(&host);
    for (TControl* c : {client, bottom, top}) c->SetParent(&host);
    top->SetBounds(5, 5, 20, 40);
    top->SetAlign(alTop);
    bottom->SetBounds(7, 7, 30, 15);
    bottom->SetAlign(alBottom);
    client->SetAlign(alClient);
    host.HandleNeeded();
    for (int resized = 0; resized < 2; ++resized) {
        SCOPED_TRACE(resized ? "resized" : "created");
        const RECT r = host.ClientRect();
        EXPECT_EQ(0, top->Left());
        EXPECT_EQ(0, top->Top());
        EXPECT_EQ(r.right, top->Width());
        EXPECT_EQ(40, top->Height());
        EXPECT_EQ(0, bottom->Left());
        EXPECT_EQ(r.bottom - 15, bottom->Top());
        EXPECT_EQ(r.right, bottom->Width());
        EXPECT_EQ(15, bottom->Height());
        EXPECT_EQ(40, client->Top());
        EXPECT_EQ(r.right, client->Width());
        EXPECT_EQ(r.bottom - 40 - 15, client->Height());
        host.SetBounds(100, 100, 400, 300);
    }
}

struct TMouseCase {
    const char* Name;
    bool PressByPerform;  // as a title-bar painter hands a press to its button
};

class GraphicControlMouse : public ::testing::TestWithParam<TMouseCase> {};

TEST_P(GraphicControlMouse, APressCapturesTheMouseForTheControlUntilTheRelease)
{
    THostWindow host(nullptr);
    auto* probe = new TMouseProbe(&host);
    probe->SetBounds(20, 30, 40, 20);
    probe->SetParent(&host);
    HWND window = host.Handle();
    Pump();

    if (GetParam().PressByPerform) probe->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 6));
    else PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 36));
    Pump();
    EXPECT_EQ(window, GetCapture());
    EXPECT_TRUE(probe->MouseCapture());
    // Moves and the release far outside the control still reach it, in its own coordinates.
    PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150));
    PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 3));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(250, 10));
    Pump();
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(probe->MouseCapture());
    // After the release the control gets only what is over it.
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(21, 31));
    Pump();

    std::vector<TMouseProbe::TCall> expected = {
        {'D', mbLeft, 5, 6},        {'M', mbLeft, 180, 120}, {'M', mbLeft, -18, -27},
        {'U', mbLeft, 230, -20},    {'D', mbRight, 1, 1},
    };
    EXPECT_EQ(expected, probe->Calls);
}

INSTANTIATE_TEST_SUITE_P(Press, GraphicControlMouse,
                         ::testing::Values(TMouseCase{"ByTheWindow", false}, TMouseCase{"ByPerform", true}),
                         [](const auto& info) { return info.param.Name; });

TEST(Control, PerformHandlesOneMessageSynchronously)
{
    TMouseProbe probe(nullptr);
    probe.Perform(WM_RBUTTONDOWN, 0, MAKELPARAM(3, 4));
    ASSERT_EQ(1u, probe.Calls.size());
    EXPECT_EQ(mbRight, probe.Calls[0].Button);
}

TEST(WinControl, AnExceptionInAHandlerReachesHandleExceptionAndNotTheCaller)
{
    struct TThrower : TCustomControl {
        using TCustomControl::TCustomControl;
        void Paint() override { throw Exception("paint failed"); }
    };
    THostWindow host(nullptr);
    auto* thrower = new TThrower(&host);
    thrower->SetBounds(0, 0, 30, 30);
    thrower->SetParent(&host);
    String seen;
    auto handler = [&](TObject*, const Exception& e) { seen = e.Message(); };
    Application->OnException = TExceptionEvent::Of(handler);
    UpdateWindow(thrower->Handle());
    Application->OnException = nullptr;
    EXPECT_EQ("paint failed", seen);
}

}  // namespace

namespace {

TEST(GraphicControl, TheParentRepaintsWhereAFreedControlWas)
{
    THostWindow host(nullptr);
    auto* probe = new TMouseProbe(&host);
    probe->SetBounds(20, 30, 40, 20);
    probe->SetParent(&host);
    UpdateWindow(host.Handle());
    delete probe;
    RECT update = {};
    ASSERT_TRUE(GetUpdateRect(host.Handle(), &update, FALSE));
    EXPECT_LE(update.left, 20);
    EXPECT_LE(update.top, 30);
    EXPECT_GE(update.right, 60);
    EXPECT_GE(update.bottom, 50);
}

}  // namespace

namespace {

// A speed button pressed when another window takes the mouse away: its release never comes.
TEST(GraphicControl, ACaptureTakenAwayMidPressIsToldToTheControl)
{
    THostWindow host(nullptr);
    THostWindow other(nullptr);
    auto* button = new TSpeedButton(&host);
    button->SetBounds(20, 30, 40, 20);
    button->SetParent(&host);
    int clicks = 0;
    auto click = [&](TObject*) { ++clicks; };
    button->OnClick = TNotifyEvent::Of(click);
    Pump();
    PostMessageA(host.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 36));
    Pump();
    ASSERT_TRUE(button->Down());
    SetCapture(other.Handle());
    Pump();
    EXPECT_FALSE(button->Down());
    ReleaseCapture();
    // Moves and a release over the button no longer belong to that press.
    PostMessageA(host.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 36));
    PostMessageA(host.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(25, 36));
    Pump();
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(clicks, 0);
}

// An object procedure sees every message first, hands the rest on with their results, and
// lets go of the window when it is destroyed.
TEST(ObjectWndProc, InFrontOfTheWindowsOwnProcedure)
{
    THostWindow host(nullptr);
    HWND window = host.Handle();
    std::vector<UINT> seen;
    TObjectWndProc* self = nullptr;
    auto method = [&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_APP) m.Result = 42;
        else self->CallPrevious(m);
    };
    const LONG_PTR own = GetWindowLongPtrA(window, GWLP_WNDPROC);
    TObjectWndProc hook(&host, TWndMethod::Of(method));
    TObjectWndProc second(&host, TWndMethod::Of(method));
    self = &hook;
    hook.Hook(window);
    EXPECT_THROW(second.Hook(window), Exception);
    EXPECT_EQ(SendMessageA(window, WM_APP, 0, 0), 42);
    SetWindowTextA(window, "abc");
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 3);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], UINT(WM_APP));
    EXPECT_EQ(seen[1], UINT(WM_SETTEXT));
    EXPECT_EQ(seen.back(), UINT(WM_GETTEXTLENGTH));
    hook.Unhook();
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), own);
    hook.Hook(window);
    DestroyWindow(window);
    EXPECT_EQ(hook.Window(), nullptr);
}

}  // namespace
