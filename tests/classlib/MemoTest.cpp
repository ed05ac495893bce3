// TMemo on the screen: a transcript of many lines that follows its end, scrolls, wraps at its
// width and copies what the user selects with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "classlib/Application.h"
#include "classlib/DescriptionReader.h"
#include "classlib/DescriptionWriter.h"
#include "classlib/Forms.h"
#include "classlib/Memo.h"
#include "classlib/Registration.h"

namespace {

// A window to store a memo in.
class THostWindow : public TWinControl {
public:
    using TWinControl::TWinControl;
    String ClassName() const override { return "THostWindow"; }
};

// Handles messages until `done` holds or a generous time has passed; says whether it held.
bool PumpUntil(const std::function<bool()>& done)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(5)) {
        Application->ProcessMessages();
        if (done()) return true;
    }
    return false;
}

// Lets a few of the memo's refresh intervals pass.
void PumpAWhile()
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 400; Sleep(5)) Application->ProcessMessages();
}

String ClipboardText()
{
    String text;
    if (!OpenClipboard(nullptr)) return "(clipboard busy)";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void ClearClipboard()
{
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

// Presses the keys in order and lets them go in reverse, as a user does for Ctrl+Home.
void Press(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> input;
    auto add = [&](WORD key, DWORD flags) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
        i.ki.dwFlags = flags;
        input.push_back(i);
    };
    for (WORD key : keys) add(key, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) add(*it, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

class MemoTest : public testing::Test {
protected:
    // The memo on a form, where keys pass the form's dialog navigation first.
    MemoTest()
    {
        form.SetBounds(100, 100, 360, 260);
        memo = new TMemo(&form);
        memo->SetBounds(10, 10, 300, 200);
        memo->SetScrollBars(ssVertical);
        memo->Font()->SetName("Arial");
        memo->Font()->SetHeight(-11);
        memo->SetParent(&form);
        form.Show();
        SetForegroundWindow(form.Handle());
        memo->SetFocus();
        PumpUntil([&] { return GetForegroundWindow() == form.Handle() && memo->Focused(); });
    }

    int LastRowInView() const { return memo->TopRow() + memo->VisibleRowCount() - 1; }
    bool AtEnd() const { return LastRowInView() >= memo->Layout().RowCount() - 1; }

    int ScrollBarPos(int bar = SB_VERT)
    {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS;
        GetScrollInfo(memo->Handle(), bar, &si);
        return si.nPos;
    }

    // Where a place in the text is on the window: the left of its character, mid-row.
    LPARAM PointOf(TMemoPos pos)
    {
        const int row = memo->Layout().RowOf(pos) - memo->TopRow();
        const int x = memo->Layout().XOf(pos) + AveCharWidth() / 2;
        return MAKELPARAM(x, row * RowHeight() + RowHeight() / 2);
    }

    TEXTMETRICA Metrics()
    {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, memo->Font()->Handle());
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return tm;
    }
    int RowHeight() { return Metrics().tmHeight; }
    int AveCharWidth() { return Metrics().tmAveCharWidth; }

    int TextWidth(const String& text)
    {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, memo->Font()->Handle());
        SIZE size;
        GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }

    // Whether anything but the background is painted on the given row of the window.
    bool RowHasInk(int rowInView)
    {
        HDC dc = GetDC(memo->Handle());
        const COLORREF background = GetSysColor(COLOR_WINDOW);
        bool ink = false;
        for (int y = rowInView * RowHeight(); !ink && y < (rowInView + 1) * RowHeight(); ++y)
            for (int x = 0; !ink && x < memo->ClientWidth(); ++x) ink = GetPixel(dc, x, y) != background;
        ReleaseDC(memo->Handle(), dc);
        return ink;
    }

    void Click(TMemoPos pos, WPARAM keys = 0)
    {
        memo->Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, PointOf(pos));
        memo->Perform(WM_LBUTTONUP, keys, PointOf(pos));
    }

    TForm form{nullptr};
    TMemo* memo;
};

TEST_F(MemoTest, KeepsEveryOneOf200000LinesAndFollowsTheEnd)
{
    const int count = 200000;
    for (int i = 0; i < count; ++i) {
        memo->Lines()->Add("Line " + IntToStr(i));
        if (i % 1000 == 0) Application->ProcessMessages();
    }
    ASSERT_EQ(count, memo->Lines()->Count());
    for (int i = 0; i < count; ++i) ASSERT_EQ("Line " + IntToStr(i), memo->Lines()->Get(i));

    const int lastLineRow = memo->Layout().RowOf({count - 1, 0});
    EXPECT_TRUE(memo->TopRow() <= lastLineRow && lastLineRow <= LastRowInView());
    EXPECT_TRUE(PumpUntil([&] { return ScrollBarPos() == memo->TopRow(); }));
    EXPECT_TRUE(PumpUntil([&] { return RowHasInk(lastLineRow - memo->TopRow()); }));
}

TEST_F(MemoTest, KeepsItsPlaceWhileLinesArriveAfterTheUserScrolledUp)
{
    for (int i = 0; i < 100; ++i) memo->Lines()->Add("early " + IntToStr(i));
    memo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    const int top = memo->TopRow();
    ASSERT_LT(top, memo->Layout().RowCount() - memo->VisibleRowCount());
    for (int i = 0; i < 100; ++i) memo->Lines()->Add("late " + IntToStr(i));
    PumpAWhile();
    EXPECT_EQ(top, memo->TopRow());

    memo->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    memo->Lines()->Add("after the user came back");
    EXPECT_TRUE(AtEnd());
}

TEST_F(MemoTest, ScrollsByWheelBarAndKeys)
{
    for (int i = 0; i < 500; ++i) memo->Lines()->Add("row " + IntToStr(i));
    const int end = memo->TopRow();
    const int page = memo->VisibleRowCount();
    ASSERT_GT(page, 1);

    memo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(end - 3, memo->TopRow());
    memo->Perform(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(end - 3 - page, memo->TopRow());
    memo->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(end - 2 - page, memo->TopRow());

    Press({VK_CONTROL, VK_HOME});
    EXPECT_TRUE(PumpUntil([&] { return memo->TopRow() == 0; }));
    Press({VK_NEXT});
    EXPECT_TRUE(PumpUntil([&] { return memo->TopRow() == page; }));
    Press({VK_CONTROL, VK_END});
    EXPECT_TRUE(PumpUntil([&] { return memo->TopRow() == end; }));
}

TEST_F(MemoTest, CopiesWhatTheMouseAndTheKeyboardSelect)
{
    for (const char* line : {"alpha beta", "gamma", "delta"}) memo->Lines()->Add(line);
    ClearClipboard();

    Click({0, 6});
    Click({2, 3}, MK_SHIFT);
    memo->Perform(WM_COPY, 0, 0);
    EXPECT_EQ("beta\r\ngamma\r\ndel", ClipboardText());

    Press({VK_CONTROL, VK_HOME});
    Press({VK_SHIFT, VK_DOWN});
    Press({VK_SHIFT, VK_RIGHT});
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(PumpUntil([&] { return ClipboardText() == "alpha beta\r\ng"; })) << ClipboardText();

    Press({VK_CONTROL, 'A'});
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(PumpUntil([&] { return ClipboardText() == memo->Lines()->Text(); })) << ClipboardText();
}

TEST_F(MemoTest, DraggingSelectsFromThePressToThePointer)
{
    for (const char* line : {"one two three", "four five"}) memo->Lines()->Add(line);
    memo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointOf({0, 4}));
    memo->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointOf({1, 4}));
    memo->Perform(WM_LBUTTONUP, 0, PointOf({1, 4}));
    EXPECT_EQ("two three\r\nfour", memo->SelText());
}

TEST_F(MemoTest, WrapsALongLineIntoRowsAtItsWidth)
{
    String line;
    for (int i = 0; i < 60; ++i) line += "word" + IntToStr(i) + " ";
    memo->Lines()->Add(line);

    auto rowsOfLine = [&] {
        std::vector<String> rows;
        for (int r = 0; r < memo->Layout().RowCount() - 1; ++r) {
            const TMemoRow row = memo->Layout().Row(r);
            rows.push_back(line.substr(row.Start, row.End - row.Start));
        }
        return rows;
    };
    const std::vector<String> rows = rowsOfLine();
    ASSERT_GT(rows.size(), 2u);
    String joined;
    for (const String& row : rows) {
        joined += row;
        EXPECT_EQ(' ', row.back()) << "a word was broken: " << row;
        EXPECT_LE(TextWidth(row.substr(0, row.size() - 1)), memo->ClientWidth()) << row;
    }
    EXPECT_EQ(line, joined);

    memo->SetWidth(memo->Width() * 2);
    Application->ProcessMessages();
    EXPECT_LT(rowsOfLine().size(), rows.size());
}

TEST_F(MemoTest, WithoutWrappingALongLineScrollsSideways)
{
    memo->SetWordWrap(false);
    memo->SetScrollBars(ssBoth);
    String line;
    for (int i = 0; i < 60; ++i) line += "word" + IntToStr(i) + " ";
    memo->Lines()->Add(line);
    EXPECT_EQ(2, memo->Layout().RowCount());

    Press({VK_CONTROL, VK_HOME});
    Press({VK_END});
    EXPECT_TRUE(PumpUntil([&] { return ScrollBarPos(SB_HORZ) > 0; }));
    Press({VK_HOME});
    EXPECT_TRUE(PumpUntil([&] { return ScrollBarPos(SB_HORZ) == 0; }));
}

TEST(MemoPublished, PropertiesGoThroughAStoredDescriptionAndBack)
{
    RegisterClasslibComponents();
    RegisterComponentClass<THostWindow>("THostWindow");
    THostWindow source(nullptr);
    source.SetName("Host");
    auto* memo = new TMemo(&source);
    memo->SetName("DisplayMemo");
    memo->SetParent(&source);
    memo->SetAlign(alClient);
    memo->SetReadOnly(true);
    memo->SetScrollBars(ssVertical);
    memo->SetWordWrap(false);
    memo->Font()->SetName("Arial");
    memo->Font()->SetColor(clBlack);
    memo->Font()->SetCharset(ANSI_CHARSET);
    for (const char* line : {"first", "it's the second\twith a tab", ""}) memo->Lines()->Add(line);
    const String text = WriteComponent(&source);

    THostWindow copy(nullptr);
    ReadComponent(text, &copy);
    EXPECT_EQ(text, WriteComponent(&copy));
    auto* read = dynamic_cast<TMemo*>(copy.FindComponent("DisplayMemo"));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(&copy, read->Parent());
    EXPECT_EQ(memo->Lines()->Text(), read->Lines()->Text());
    EXPECT_TRUE(read->ReadOnly());
    EXPECT_EQ(ssVertical, read->ScrollBars());
    EXPECT_FALSE(read->WordWrap());
    EXPECT_EQ("Arial", read->Font()->Name());
    EXPECT_FALSE(read->ParentFont());
}

}  // namespace
