// The component on its owner's window: the owner check, the style it takes and gives back, the
// procedure it puts in front, what it passes on, and the repaints its properties ask for.
#include <gtest/gtest.h>

#include "CaptionTestKit.h"
#include "classlib/Button.h"
#include "classlib/DescriptionReader.h"
#include "classlib/DescriptionWriter.h"
#include "classlib/Published.h"
#include "classlib/Registration.h"

namespace {

LONG Style(HWND window)
{
    return GetWindowLongA(window, GWL_STYLE);
}

TEST(CaptionComponent, TheOwnerMustBeAForm)
{
    TForm form(nullptr);
    form.Show();
    const LONG before = Style(form.Handle());
    auto* button = new TButton(&form);
    for (TComponent* owner : {static_cast<TComponent*>(nullptr), static_cast<TComponent*>(button),
                              static_cast<TComponent*>(Application)}) {
        try {
            TVexaCaption caption(owner);
            ADD_FAILURE() << "made with a non-form owner";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "The VexaCaption's owner must be a Form!");
        }
    }
    EXPECT_EQ(Style(form.Handle()), before);
    EXPECT_EQ(form.ComponentCount(), 1);  // the button alone
}

TEST(CaptionComponent, ASecondOneOnTheSameFormFailsAndChangesNothing)
{
    TCaptionFixture f;
    const LONG_PTR procedure = GetWindowLongPtrA(f.Handle(), GWLP_WNDPROC);
    EXPECT_THROW(new TVexaCaption(f.Form.get()), Exception);
    EXPECT_EQ(GetWindowLongPtrA(f.Handle(), GWLP_WNDPROC), procedure);
    EXPECT_EQ(f.Form->ComponentCount(), 1);
    delete f.Caption;
    EXPECT_TRUE(Style(f.Handle()) & WS_SYSMENU);
}

TEST(CaptionComponent, TakesWindowMenuStyleAndTheTitleBarHitsAsCaption)
{
    TCaptionFixture f;
    EXPECT_FALSE(Style(f.Handle()) & WS_SYSMENU);
    // Where the platform's buttons would be, its hit test gives the title bar.
    const RECT r = f.Rect();
    for (int x : {r.right - 6, r.right - 25, r.right - 40, r.left + 8})
        EXPECT_EQ(SendMessageA(f.Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, r.top + 12)), HTCAPTION) << x;
}

TEST(CaptionComponent, InDesignModeTheStyleStays)
{
    TCaptionFixture f(bsSingle, {biSystemMenu, biMinimize, biMaximize}, true);
    EXPECT_TRUE(Style(f.Handle()) & WS_SYSMENU);
}

// The form's own frame updates keep WS_SYSMENU out while the component paints the title bar,
// and put it back once the component is gone.
TEST(CaptionComponent, FrameUpdatesOfTheFormKeepTheStyleOut)
{
    TCaptionFixture f;
    f.Form->SetBorderStyle(bsSizeable);
    f.Form->SetBorderIcons({biSystemMenu, biMinimize});
    EXPECT_FALSE(Style(f.Handle()) & WS_SYSMENU);
    delete f.Caption;
    f.Form->SetBorderStyle(bsSingle);
    EXPECT_TRUE(Style(f.Handle()) & WS_SYSMENU);
}

// Everything a paint uses exists before the procedure is installed: the style change that
// precedes it still reaches the window's own procedure.
TEST(CaptionComponent, InstallsItsProcedureLast)
{
    TForm form(nullptr);
    form.SetBorderStyle(bsSingle);
    form.Show();
    TRecorder recorder(form.Handle());
    LONG_PTR procedureAtStyleChange = 0;
    recorder.OnMessage = [&](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_STYLECHANGED) procedureAtStyleChange = GetWindowLongPtrA(form.Handle(), GWLP_WNDPROC);
    };
    const LONG_PTR own = GetWindowLongPtrA(form.Handle(), GWLP_WNDPROC);
    auto* caption = new TVexaCaption(&form);
    EXPECT_EQ(procedureAtStyleChange, own);
    EXPECT_NE(GetWindowLongPtrA(form.Handle(), GWLP_WNDPROC), own);
    delete caption;
    EXPECT_EQ(GetWindowLongPtrA(form.Handle(), GWLP_WNDPROC), own);
}

TEST(CaptionComponent, PropertyWritesRepaintOnlyWhenTheValueChanges)
{
    TCaptionFixture f;
    TVexaCaption* c = f.Caption;
    TFont same;
    same.Assign(*c->CaptionFont());
    const struct {
        const char* Name;
        std::function<void()> Write;
        int NCPaints;
    } cases[] = {
        {"same begin colour", [&] { c->SetActiveBeginColor(c->ActiveBeginColor()); }, 0},
        {"new begin colour", [&] { c->SetActiveBeginColor(clRed); }, 1},
        {"same end colour", [&] { c->SetActiveEndColor(clBlue); }, 0},
        {"new end colour", [&] { c->SetActiveEndColor(clLime); }, 1},
        {"new font colour", [&] { c->SetActiveFontColor(clYellow); }, 1},
        {"same inactive colours", [&] { c->SetInactiveBeginColor(clGray); c->SetInactiveEndColor(clSilver); c->SetInactiveFontColor(clSilver); }, 0},
        {"new inactive begin", [&] { c->SetInactiveBeginColor(clMaroon); }, 1},
        {"new inactive end", [&] { c->SetInactiveEndColor(clOlive); }, 1},
        {"new inactive font colour", [&] { c->SetInactiveFontColor(clBlack); }, 1},
        {"same name", [&] { c->SetApplicationName(""); }, 0},
        {"new name", [&] { c->SetApplicationName("Tool - "); }, 1},
        {"same number of colours", [&] { c->SetNumColors(64); }, 0},
        {"new number of colours", [&] { c->SetNumColors(8); }, 1},
        {"same auto size", [&] { c->SetAutoSize(false); }, 0},
        {"new auto size", [&] { c->SetAutoSize(true); }, 1},
        {"an equal caption font", [&] { c->SetCaptionFont(&same); }, 1},
        {"an equal application name font", [&] { c->SetApplicationNameFont(c->ApplicationNameFont()); }, 1},
        {"one attribute of a font, as a stored description writes it", [&] { c->CaptionFont()->SetHeight(-13); }, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        TNCPaintCounter counter(f.Handle());
        k.Write();
        EXPECT_EQ(counter.Count(), k.NCPaints);  // inside the write, nothing pumped
    }
}

// Compares a region the form's procedure got with the expected one (screen coordinates).
bool SameRegion(HRGN region, const RECT& whole, const RECT& hole)
{
    HRGN expected = CreateRectRgnIndirect(&whole);
    HRGN cut = CreateRectRgnIndirect(&hole);
    CombineRgn(expected, expected, cut, RGN_DIFF);
    const bool same = EqualRgn(region, expected) != 0;
    DeleteObject(cut);
    DeleteObject(expected);
    return same;
}

TEST(CaptionComponent, NonClientPaintPassesOnTheRegionLessTheTitleBar)
{
    TCaptionFixture f;
    const RECT wr = f.Rect();
    RECT bar = f.Caption->CaptionRect();
    OffsetRect(&bar, wr.left, wr.top);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    WPARAM passed = 0;
    f.Recorder->OnMessage = [&](UINT msg, WPARAM wParam, LPARAM) {
        if (msg != WM_NCPAINT) return;
        passed = wParam;
        CombineRgn(got, reinterpret_cast<HRGN>(wParam), nullptr, RGN_COPY);
    };
    SendMessageA(f.Handle(), WM_NCPAINT, 1, 0);
    EXPECT_TRUE(SameRegion(got, wr, bar));
    // A region of the platform's: the part outside the title bar goes on; the given one stays.
    RECT part = {wr.left, wr.top, wr.left + 100, wr.top + 60};
    HRGN given = CreateRectRgnIndirect(&part);
    SendMessageA(f.Handle(), WM_NCPAINT, reinterpret_cast<WPARAM>(given), 0);
    EXPECT_NE(passed, reinterpret_cast<WPARAM>(given));
    RECT hole;
    IntersectRect(&hole, &part, &bar);
    EXPECT_TRUE(SameRegion(got, part, hole));
    RECT still;
    EXPECT_EQ(GetRgnBox(given, &still), SIMPLEREGION);
    EXPECT_PRED2(SameRect, still, part);
    DeleteObject(given);
    DeleteObject(got);
    f.Recorder->OnMessage = nullptr;
}

TEST(CaptionComponent, DeactivationIsAnsweredWithoutThePlatform)
{
    TCaptionFixture f;
    f.Recorder->Seen.clear();
    EXPECT_EQ(SendMessageA(f.Handle(), WM_NCACTIVATE, 0, 0), 1);
    EXPECT_EQ(f.Recorder->Count(WM_NCACTIVATE), 0);
    SendMessageA(f.Handle(), WM_NCACTIVATE, 1, 0);
    EXPECT_EQ(f.Recorder->Count(WM_NCACTIVATE), 1);
}

TEST(CaptionComponent, WindowCommandsAreTranslatedOthersPassOn)
{
    TCaptionFixture f;
    f.Recorder->Seen.clear();
    SendMessageA(f.Handle(), WM_COMMAND, 0x1234, 0x5678);
    ASSERT_EQ(f.Recorder->Count(WM_COMMAND), 1);
    for (const MSG& m : f.Recorder->Seen) {
        if (m.message != WM_COMMAND) continue;
        EXPECT_EQ(m.wParam, 0x1234u);
        EXPECT_EQ(m.lParam, 0x5678);
    }
    EXPECT_EQ(f.Recorder->Count(WM_SYSCOMMAND), 0);
    SendMessageA(f.Handle(), WM_COMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(f.Handle()));
    SendMessageA(f.Handle(), WM_COMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(f.Handle()));
    SendMessageA(f.Handle(), WM_COMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(f.Handle()));
    EXPECT_EQ(f.Recorder->Count(WM_COMMAND), 1);
}

TEST(CaptionComponent, NonClientMouseOutsideTheTitleBarPassesOnUntouched)
{
    TCaptionFixture f;
    const RECT wr = f.Rect();
    for (WPARAM hit : {WPARAM(HTMENU), WPARAM(HTBORDER), WPARAM(HTBOTTOM)}) {
        f.Recorder->Seen.clear();
        const LPARAM at = MAKELPARAM(wr.left + 1, wr.bottom - 1);
        SendMessageA(f.Handle(), WM_NCRBUTTONDOWN, hit, at);
        ASSERT_EQ(f.Recorder->Count(WM_NCRBUTTONDOWN), 1);
        EXPECT_EQ(f.Recorder->Seen.front().wParam, hit);
        EXPECT_EQ(f.Recorder->Seen.front().lParam, at);
    }
}

// Freed while the window is shown maximised: the platform's title bar comes back and the
// window stays as it is.
TEST(CaptionComponent, FreedItGivesBackOnlyTheWindowMenuStyle)
{
    TCaptionFixture f;
    ShowWindow(f.Handle(), SW_MAXIMIZE);
    Pump();
    TNCPaintCounter counter(f.Handle());
    delete f.Caption;
    const LONG style = Style(f.Handle());
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(IsZoomed(f.Handle()));
    EXPECT_GE(counter.Count(), 1);  // the frame is drawn again
    const RECT r = f.Rect();
    EXPECT_EQ(SendMessageA(f.Handle(), WM_NCHITTEST, 0, MAKELPARAM(r.right - 12, r.top + 10)), HTCLOSE);
}

const char* const StoredCaption = R"(object CaptionHolder: TForm
  Tag = 0
  object VexaCaption1: TVexaCaption
    Tag = 0
    ActiveBeginColor = clNavy
    ActiveEndColor = clBlue
    ActiveFontColor = clWhite
    InactiveBeginColor = clGray
    InactiveEndColor = clSilver
    InactiveFontColor = clSilver
    ApplicationName = 'Tool - '
    ApplicationNameFont.Charset = DEFAULT_CHARSET
    ApplicationNameFont.Color = clWindowText
    ApplicationNameFont.Height = -11
    ApplicationNameFont.Name = 'MS Sans Serif'
    ApplicationNameFont.Pitch = fpDefault
    ApplicationNameFont.Style = [fsBold]
    CaptionFont.Charset = ANSI_CHARSET
    CaptionFont.Color = clBlack
    CaptionFont.Height = -11
    CaptionFont.Name = 'MS Sans Serif'
    CaptionFont.Pitch = fpDefault
    CaptionFont.Style = [fsBold]
    NumColors = 64
    AutoSize = False
  end
end
)";

TEST(CaptionComponent, StoredDescriptionReadsAndWritesEveryProperty)
{
    RegisterClasslibComponents();
    RegisterCaptionComponents();
    TForm form(nullptr);
    ReadComponent(StoredCaption, &form);
    ASSERT_EQ(form.ComponentCount(), 1);
    auto* caption = dynamic_cast<TVexaCaption*>(form.Components(0));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->ApplicationName(), "Tool - ");
    EXPECT_TRUE(caption->CaptionFont()->Style().Contains(fsBold));
    EXPECT_EQ(caption->CaptionFont()->Color(), clBlack);
    EXPECT_EQ(caption->CaptionFont()->Charset(), ANSI_CHARSET);
    EXPECT_FALSE(GetWindowLongA(form.Handle(), GWL_STYLE) & WS_SYSMENU);
    String written = WriteComponent(&form);
    const size_t at = written.find("  object VexaCaption1");
    ASSERT_NE(at, String::npos);
    EXPECT_EQ(written.substr(at), String(StoredCaption).substr(String(StoredCaption).find("  object VexaCaption1")));
}

}  // namespace
