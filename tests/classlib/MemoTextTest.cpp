// The memo's window-free parts: the line store, text measuring and wrapping, the row layout
// and the selection, with a font whose characters are all 10 pixels wide and tabs every 40.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/MemoLayout.h"
#include "classlib/MemoLines.h"
#include "classlib/MemoSelection.h"
#include "classlib/TextMeasure.h"

namespace {

TTextMeasure TenPixelFont()
{
    TTextMeasure::TWidths widths;
    widths.fill(10);
    return TTextMeasure(widths, 40);
}

std::vector<int> Wrapped(const String& text, int width)
{
    std::vector<int> starts;
    TenPixelFont().Wrap(text.data(), static_cast<int>(text.size()), width, starts);
    return starts;
}

std::vector<String> Contents(const TStrings& lines)
{
    std::vector<String> all;
    for (int i = 0; i < lines.Count(); ++i) all.push_back(lines[i]);
    return all;
}

TEST(MemoLines, AddAppendsSplitsAtCrLfAndTellsTheFirstNewIndex)
{
    TMemoLines lines;
    std::vector<int> told;
    auto onAdded = [&](int first) { told.push_back(first); };
    lines.OnAdded = decltype(lines.OnAdded)::Of(onAdded);

    EXPECT_EQ(0, lines.Add("one"));
    EXPECT_EQ(1, lines.Add("two\r\nthree"));
    EXPECT_EQ(3, lines.Add("four\r\n"));
    EXPECT_EQ(5, lines.Add("a\nb\rc"));
    EXPECT_EQ((std::vector<String>{"one", "two", "three", "four", "", "a\nb\rc"}), Contents(lines));
    EXPECT_EQ((std::vector<int>{0, 1, 3, 5}), told);
}

TEST(MemoLines, ClearEmptiesAndTells)
{
    TMemoLines lines;
    bool cleared = false;
    auto onCleared = [&] { cleared = true; };
    lines.OnCleared = decltype(lines.OnCleared)::Of(onCleared);
    lines.Add("x");
    lines.Clear();
    EXPECT_EQ(0, lines.Count());
    EXPECT_TRUE(cleared);
}

TEST(TextMeasure, WidthCountsTabsToTheNextStop)
{
    const TTextMeasure font = TenPixelFont();
    struct Case { String text; int width; };
    for (const Case& c : std::vector<Case>{{"", 0}, {"abc", 30}, {"\t", 40}, {"a\tb", 50}, {"abcd\t", 80}, {"\t\t", 80}}) {
        EXPECT_EQ(c.width, font.Width(c.text.data(), static_cast<int>(c.text.size()))) << c.text;
    }
}

TEST(TextMeasure, OffsetAtPicksTheNearestBoundary)
{
    const TTextMeasure font = TenPixelFont();
    struct Case { int x; int offset; };
    for (const Case& c : std::vector<Case>{{-3, 0}, {4, 0}, {5, 1}, {14, 1}, {15, 2}, {29, 3}, {100, 3}}) {
        EXPECT_EQ(c.offset, font.OffsetAt("abc", 3, c.x)) << c.x;
    }
}

TEST(TextMeasure, WrapBreaksAfterBlanksAndInsideOverlongWords)
{
    struct Case { String text; int width; std::vector<int> starts; };
    const std::vector<Case> cases{
        {"", 50, {0}},
        {"abcde", 50, {0}},                  // exactly fits
        {"abcdef", 50, {0, 5}},              // a word wider than the row is broken at the edge
        {"abcdefghijkl", 50, {0, 5, 10}},
        {"ab cd ef", 50, {0, 6}},            // the blank at the edge hangs
        {"ab cdef", 50, {0, 3}},             // the word that does not fit moves down whole
        {"ab   cdef", 50, {0, 5}},           // the blanks before it stay behind
        {"abc      ", 50, {0}},              // trailing blanks never make a row of their own
        {"a\tbc", 50, {0, 2}},               // a tab is a blank and stops at 40
        {"abc", 5, {0, 1, 2}},               // a row narrower than a character holds one
        {"ab cd ef", 0, {0}},                // no width, no wrapping
    };
    for (const Case& c : cases) EXPECT_EQ(c.starts, Wrapped(c.text, c.width)) << '"' << c.text << "\" at " << c.width;
}

class MemoLayoutTest : public testing::Test {
protected:
    MemoLayoutTest() { Wrap(0); }

    void Wrap(int width) { layout.Format(TenPixelFont(), width); }

    void Add(const String& line)
    {
        lines.Add(line);
        layout.Update();
    }

    std::vector<std::vector<int>> AllRows() const
    {
        std::vector<std::vector<int>> rows;
        for (int i = 0; i < layout.RowCount(); ++i) {
            const TMemoRow r = layout.Row(i);
            rows.push_back({r.Line, r.Start, r.End});
        }
        return rows;
    }

    TMemoLines lines;
    TMemoLayout layout{lines};
};

TEST_F(MemoLayoutTest, AnEmptyStoreShowsOneEmptyRow)
{
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 0}}), AllRows());
}

TEST_F(MemoLayoutTest, RowsFollowTheWrapOfEachLineAndEndWithTheEmptyLine)
{
    Wrap(50);
    for (const char* line : {"abcdefghijkl", "", "ab cd ef"}) Add(line);
    const std::vector<std::vector<int>> expected{
        {0, 0, 5}, {0, 5, 10}, {0, 10, 12}, {1, 0, 0}, {2, 0, 6}, {2, 6, 8}, {3, 0, 0}};
    EXPECT_EQ(expected, AllRows());

    struct Case { TMemoPos pos; int row; int x; };
    const std::vector<Case> cases{{{0, 0}, 0, 0}, {{0, 4}, 0, 40}, {{0, 5}, 1, 0}, {{0, 7}, 1, 20},
                                  {{0, 12}, 2, 20}, {{1, 0}, 3, 0}, {{2, 7}, 5, 10}, {{3, 0}, 6, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, layout.RowOf(c.pos)) << c.pos.Line << ':' << c.pos.Offset;
        EXPECT_EQ(c.x, layout.XOf(c.pos)) << c.pos.Line << ':' << c.pos.Offset;
        EXPECT_EQ(c.pos, layout.PosAt(c.row, c.x)) << c.pos.Line << ':' << c.pos.Offset;
    }
}

TEST_F(MemoLayoutTest, APlaceRightOfAWrappedRowStaysOnThatRow)
{
    Wrap(50);
    Add("abcdefghijkl");
    EXPECT_EQ((TMemoPos{0, 9}), layout.PosAt(1, 1000));
    EXPECT_EQ((TMemoPos{0, 12}), layout.PosAt(2, 1000));
}

TEST_F(MemoLayoutTest, AppendingLineByLineGivesTheRowsOfAFullLayout)
{
    Wrap(70);
    for (const char* line : {"The quick brown fox", "", "jumps\tover the", "lazydogsleepingalldaylong", "  x  "})
        Add(line);
    const auto appended = AllRows();
    Wrap(0);
    Wrap(70);
    EXPECT_EQ(appended, AllRows());
}

TEST_F(MemoLayoutTest, WithoutWrappingEachLineIsARowAndTheWidestSetsTheWidth)
{
    for (const char* line : {"abc", "abcdefghijkl", "a"}) Add(line);
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 3}, {1, 0, 12}, {2, 0, 1}, {3, 0, 0}}), AllRows());
    EXPECT_EQ(120, layout.MaxWidth());
}

TEST_F(MemoLayoutTest, ANewWidthOrAClearedStoreLaysOutAgain)
{
    Add("abcdefghijkl");
    Wrap(50);
    EXPECT_EQ(4, layout.RowCount());
    lines.Clear();
    layout.Update();
    EXPECT_EQ(1, layout.RowCount());
}

TEST(MemoSelection, TextJoinsLinesWithCrLf)
{
    TStringList lines;
    for (const char* s : {"alpha", "beta", "gamma"}) lines.Add(s);
    struct Case { TMemoPos anchor; TMemoPos caret; String text; };
    const std::vector<Case> cases{
        {{0, 1}, {0, 3}, "lp"},
        {{0, 3}, {0, 1}, "lp"},
        {{1, 2}, {1, 2}, ""},
        {{0, 3}, {2, 2}, "ha\r\nbeta\r\nga"},
        {{2, 2}, {0, 3}, "ha\r\nbeta\r\nga"},
        {{1, 4}, {2, 0}, "\r\n"},
        {{0, 0}, {3, 0}, lines.Text()},
    };
    for (const Case& c : cases) {
        TMemoSelection selection;
        selection.Select(c.anchor, c.caret);
        EXPECT_EQ(c.text, selection.Text(lines));
    }
}

TEST(MemoSelection, MovingWithoutExtendingCollapses)
{
    TMemoSelection selection;
    selection.MoveTo({2, 1}, false);
    selection.MoveTo({0, 4}, true);
    EXPECT_EQ((TMemoPos{0, 4}), selection.Start());
    EXPECT_EQ((TMemoPos{2, 1}), selection.End());
    selection.MoveTo({1, 0}, false);
    EXPECT_TRUE(selection.Empty());
    EXPECT_EQ((TMemoPos{1, 0}), selection.Anchor());
}

}  // namespace
