#include <gtest/gtest.h>

#include <algorithm>

#include "WaitJournal.h"
#include "classlib/Button.h"
#include "classlib/Forms.h"
#include "classlib/UtilWindow.h"

namespace {

const UINT WM_PROBE = WM_APP + 11;

// An application filter of somebody else's, that counts what it is shown.
struct TCountingFilter {
    int calls = 0;
    void Filter(MSG&, bool&) { ++calls; }
    TMessageEvent Event() { return TMessageEvent::Of<&TCountingFilter::Filter>(this); }
};

// Installs a filter for one test and leaves the application without one afterwards.
struct TFilterScope {
    explicit TFilterScope(TMessageEvent filter) { Application->OnMessage = filter; }
    ~TFilterScope() { Application->OnMessage = nullptr; }
};

// A hidden window that records the messages it is watching for; WM_PROBE stops the wait.
struct TProbeWindow {
    explicit TProbeWindow(TCustomWait& wait, std::vector<UINT> watched = {}) : Wait(wait), Watched(watched) {}
    void WndProc(TMessage& m)
    {
        if (m.Msg == WM_PROBE) {
            ++Probes;
            Wait.Stop();
        } else if (std::find(Watched.begin(), Watched.end(), m.Msg) != Watched.end()) {
            Received.push_back(m.Msg);
        } else {
            m.Result = Window.Default(m);
        }
    }
    void Post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { PostMessageA(Window.Handle(), msg, wParam, lParam); }

    TCustomWait& Wait;
    std::vector<UINT> Watched;
    std::vector<UINT> Received;
    int Probes = 0;
    TUtilWindow Window{nullptr, TWndMethod::Of<&TProbeWindow::WndProc>(this)};
};

TEST(WaitModal, ThreeSecondsAtOneTickASecondCountTwoOneZeroAndTimeOut)
{
    TCountingFilter previous;
    TFilterScope scope(previous.Event());
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    TWatchdog watchdog(wait);
    wait.SetCaption("3");
    wait.SetInterval(1000);
    wait.StartModal();
    EXPECT_EQ((std::vector<String>{"start", "wait 2", "wait 1", "wait 0", "timeout"}), journal.Events);
    EXPECT_EQ(mrCancel, wait.ModalResult());
    EXPECT_EQ("3", wait.Caption());
    EXPECT_FALSE(wait.Running());
    EXPECT_LT(0, journal.Passes);
    EXPECT_TRUE(Application->OnMessage == previous.Event());
}

struct TStopCase {
    int stopAt;
    std::vector<String> events;
    TModalResult modalResult;
    const char* caption;
};

TEST(WaitModal, StopFromOnWait)
{
    const TStopCase cases[] = {
        // The tick goes on after Stop: it writes its count over the start count Stop put back.
        {2, {"start", "wait 2", "stop"}, mrOk, "2"},
        // The tick that delivers 0 completes the timeout after Stop.
        {0, {"start", "wait 2", "wait 1", "wait 0", "stop", "timeout"}, mrCancel, "3"},
    };
    for (const TStopCase& c : cases) {
        SCOPED_TRACE("stop at " + IntToStr(c.stopAt));
        TWait wait(nullptr);
        TWaitJournal journal(wait);
        TWatchdog watchdog(wait);
        journal.WhenWait = [&](int count) {
            if (count == c.stopAt) wait.Stop();
        };
        wait.SetCaption("3");
        wait.SetInterval(20);
        wait.StartModal();
        EXPECT_EQ(c.events, journal.Events);
        EXPECT_EQ(c.modalResult, wait.ModalResult());
        EXPECT_EQ(c.caption, wait.Caption());
        EXPECT_FALSE(wait.Running());
    }
}

TEST(WaitModal, AtIntervalZeroTheCountStandsStillUntilStop)
{
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    TWatchdog watchdog(wait);
    int ticks = 0;
    auto tick = [&](TObject*) {
        if (++ticks == 20) wait.Stop();
    };
    TTimer other(nullptr);
    other.OnTimer = TNotifyEvent::Of(tick);
    other.SetInterval(10);
    wait.SetCaption("3");
    wait.SetInterval(0);
    wait.StartModal();
    EXPECT_EQ(20, ticks);
    EXPECT_EQ((std::vector<String>{"start", "stop"}), journal.Events);
    EXPECT_EQ(mrOk, wait.ModalResult());
    EXPECT_EQ("3", wait.Caption());
}

TEST(WaitModal, AStartStoppedByOnWaitStartRunsNoPass)
{
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    journal.WhenStart = [&] { wait.Stop(); };
    wait.StartModal();
    EXPECT_EQ(0, journal.Passes);
    EXPECT_EQ((std::vector<String>{"start", "stop"}), journal.Events);
    EXPECT_EQ(mrOk, wait.ModalResult());
}

TEST(WaitModal, TheApplicationsFilterRestsDuringTheWaitAndIsBackAfterwards)
{
    TCountingFilter previous;
    TFilterScope scope(previous.Event());
    TWait wait(nullptr);
    TWatchdog watchdog(wait);
    TWaitJournal journal(wait);
    TProbeWindow probe(wait);
    journal.WhenStart = [&] { probe.Post(WM_PROBE); };
    wait.SetInterval(0);
    wait.StartModal();
    EXPECT_EQ(1, probe.Probes);
    EXPECT_EQ(0, previous.calls);
    EXPECT_TRUE(Application->OnMessage == previous.Event());

    PostMessageA(probe.Window.Handle(), WM_NULL, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(1, previous.calls);
}

TEST(WaitModal, NestedWaitsPutBackEachOthersFilters)
{
    TCountingFilter previous;
    TFilterScope scope(previous.Event());
    TWait outer(nullptr);
    TWait inner(nullptr);
    TWatchdog outerWatchdog(outer);
    TWatchdog innerWatchdog(inner);
    TWaitJournal outerJournal(outer);
    TWaitJournal innerJournal(inner);
    TMessageEvent duringOuter, duringInner, afterInner;
    outerJournal.WhenWaiting = [&] {
        duringOuter = Application->OnMessage;
        inner.StartModal();
        afterInner = Application->OnMessage;
        outer.Stop();
    };
    innerJournal.WhenWaiting = [&] {
        duringInner = Application->OnMessage;
        inner.Stop();
    };
    outer.SetInterval(0);
    inner.SetInterval(0);
    outer.StartModal();
    EXPECT_TRUE(duringOuter.Assigned());
    EXPECT_TRUE(duringInner.Assigned());
    EXPECT_FALSE(duringOuter == previous.Event());
    EXPECT_FALSE(duringInner == duringOuter);
    EXPECT_TRUE(afterInner == duringOuter);
    EXPECT_TRUE(Application->OnMessage == previous.Event());
}

TEST(WaitModal, AnExceptionLeavingTheWaitPutsTheFilterBack)
{
    const char* const throwers[] = {"OnWaitStart", "OnWaiting"};
    for (const char* thrower : throwers) {
        SCOPED_TRACE(thrower);
        TCountingFilter previous;
        TFilterScope scope(previous.Event());
        TWait wait(nullptr);
        TWaitJournal journal(wait);
        auto fail = [] { throw Exception("handler failed"); };
        if (String(thrower) == "OnWaitStart") journal.WhenStart = fail;
        else journal.WhenWaiting = fail;
        EXPECT_THROW(wait.StartModal(), Exception);
        EXPECT_TRUE(Application->OnMessage == previous.Event());
        wait.Stop();
    }
}

struct TInputCase {
    UINT msg;
    bool dropped;
};

// Presses in a client area and key presses are swallowed; everything else flows.
const TInputCase InputCases[] = {
    {WM_LBUTTONDOWN, true},    {WM_RBUTTONDOWN, true},  {WM_LBUTTONDBLCLK, true}, {WM_RBUTTONDBLCLK, true},
    {WM_KEYDOWN, true},        {WM_SYSKEYDOWN, true},   {WM_LBUTTONUP, false},    {WM_RBUTTONUP, false},
    {WM_MOUSEMOVE, false},     {WM_MBUTTONDOWN, false}, {WM_MBUTTONDBLCLK, false}, {WM_NCLBUTTONDOWN, false},
    {WM_NCRBUTTONDOWN, false}, {WM_KEYUP, false},       {WM_SYSKEYUP, false},     {WM_USER + 1, false},
};

TEST(WaitModal, PressesAndKeyPressesAreSwallowedWhileEverythingElseFlows)
{
    TWait wait(nullptr);
    TWatchdog watchdog(wait);
    TWaitJournal journal(wait);
    std::vector<UINT> watched = {WM_CHAR, WM_SYSCHAR};
    std::vector<UINT> flowing;
    for (const TInputCase& c : InputCases) {
        watched.push_back(c.msg);
        if (!c.dropped) flowing.push_back(c.msg);
    }
    TProbeWindow probe(wait, watched);
    journal.WhenStart = [&] {
        for (const TInputCase& c : InputCases) probe.Post(c.msg, 'A', 0);
        probe.Post(WM_PROBE);
    };
    wait.SetInterval(0);
    wait.StartModal();
    // Nothing that was swallowed turns up later, and no key press became a character.
    Application->ProcessMessages();
    EXPECT_EQ(flowing, probe.Received);
}

// A form with one button, and the posted input that clicks it: a left press and release, and
// a press and release of the space bar.
struct TButtonForm {
    TButtonForm()
    {
        Button->SetParent(&Form);
        Button->SetBounds(8, 8, 75, 25);
        Button->OnClick = TNotifyEvent::Of<&TButtonForm::ButtonClick>(this);
        Form.Show();
    }
    void ButtonClick(TObject*) { ++Clicks; }
    void PostClick()
    {
        PostMessageA(Button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(Button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    void PostKeyPress()
    {
        PostMessageA(Button->Handle(), WM_KEYDOWN, VK_SPACE, 0x00390001);
        PostMessageA(Button->Handle(), WM_KEYUP, VK_SPACE, 0xC0390001);
    }

    TForm Form{nullptr};
    TButton* Button = new TButton(&Form);
    int Clicks = 0;
};

TEST(WaitModal, AClickAndAKeyPressOnAButtonAreLostWhileTimersAndPostedMessagesArrive)
{
    TButtonForm form;
    form.PostClick();
    form.PostKeyPress();
    PumpUntil([&] { return form.Clicks == 2; }, 10000);
    ASSERT_EQ(2, form.Clicks) << "without a wait the posted input clicks the button";
    form.Clicks = 0;

    TWait wait(nullptr);
    TWatchdog watchdog(wait);
    TWaitJournal journal(wait);
    TProbeWindow probe(wait);
    int ticks = 0;
    auto tick = [&](TObject*) {
        if (++ticks == 3) probe.Post(WM_PROBE);
    };
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(10);
    timer.OnTimer = TNotifyEvent::Of(tick);
    journal.WhenStart = [&] {
        form.PostClick();
        form.PostKeyPress();
        timer.SetEnabled(true);
    };
    wait.SetInterval(0);
    wait.StartModal();
    timer.SetEnabled(false);
    EXPECT_EQ(3, ticks);
    EXPECT_EQ(1, probe.Probes);
    EXPECT_EQ(0, form.Clicks);

    // Nothing of the dropped input reaches the button later on.
    std::vector<UINT> later;
    auto record = [&](MSG& msg, bool&) {
        if (msg.hwnd == form.Button->Handle()) later.push_back(msg.message);
    };
    TFilterScope scope(TMessageEvent::Of(record));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(0, form.Clicks);
    EXPECT_EQ(std::vector<UINT>{}, later);
}

}  // namespace
