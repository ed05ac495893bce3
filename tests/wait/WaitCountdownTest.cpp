#include <gtest/gtest.h>

#include "WaitJournal.h"

namespace {

TEST(WaitCountdown, StartsIdleWithSixtySecondsOnATwoHundredPixelStrip)
{
    TWait wait(nullptr);
    EXPECT_EQ(192, wait.Width());
    EXPECT_EQ(32, wait.Height());
    EXPECT_EQ("60", wait.Caption());
    EXPECT_EQ(mrNone, wait.ModalResult());
    EXPECT_EQ(1000, wait.Interval());
    EXPECT_FALSE(wait.Running());
    EXPECT_TRUE(wait.IsControl());
}

struct TCountCase {
    const char* caption;
    const char* captionAfterStart;
    int startCount;
};

// Spaces only before the digits, no sign, and 0 (or nothing readable) means 15.
const TCountCase CountCases[] = {
    {"0", "15", 15},
    {"", "15", 15},
    {"abc", "15", 15},
    {"-5", "15", 15},
    {"+5", "15", 15},
    {"\t7", "15", 15},
    {"  7abc", "  7abc", 7},
    {"012", "012", 12},
};

TEST(WaitCountdown, StartReadsItsCountFromTheCaption)
{
    for (const TCountCase& c : CountCases) {
        SCOPED_TRACE(String("caption \"") + c.caption + "\"");
        TWait wait(nullptr);
        TWaitJournal journal(wait);
        wait.SetModalResult(mrCancel);
        wait.SetCaption(c.caption);
        wait.Start();
        EXPECT_TRUE(wait.Running());
        EXPECT_EQ(c.captionAfterStart, wait.Caption());
        EXPECT_EQ(mrCancel, wait.ModalResult());
        EXPECT_EQ(std::vector<String>{"start"}, journal.Events);
        wait.Stop();  // shows the count the countdown started from
        EXPECT_EQ(IntToStr(c.startCount), wait.Caption());
    }
}

TEST(WaitCountdown, TheFirstTickDecrementsTheCountReadFromTheCaption)
{
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    wait.SetInterval(10);
    wait.SetCaption("  7abc");
    wait.Start();
    PumpUntil([&] { return journal.Events.size() >= 2; }, 10000);
    wait.Stop();
    ASSERT_LE(2u, journal.Events.size());
    EXPECT_EQ("wait 6", journal.Events[1]);
    EXPECT_EQ("7", wait.Caption());
}

TEST(WaitCountdown, ACountThatWrappedRoundTimesOutOnTheNextTick)
{
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    wait.SetInterval(10);
    wait.SetCaption("5");
    wait.Start();
    wait.SetCaption("2147483648");  // the lowest 32-bit number
    PumpUntil([&] { return !wait.Running(); }, 10000);
    EXPECT_EQ((std::vector<String>{"start", "wait -2147483648", "timeout"}), journal.Events);
    EXPECT_EQ(mrCancel, wait.ModalResult());
    wait.Stop();
}

TEST(WaitCountdown, StopOnAnIdleControlStillReportsOkAndShowsTheStartCount)
{
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    wait.SetCaption("5");
    wait.Stop();
    EXPECT_EQ(mrOk, wait.ModalResult());
    EXPECT_EQ("60", wait.Caption());
    EXPECT_FALSE(wait.Running());
    EXPECT_EQ(std::vector<String>{"stop"}, journal.Events);
}

TEST(WaitCountdown, ResetCaptionShowsTheStartCountAndChangesNothingElse)
{
    TWait wait(nullptr);
    TWaitJournal journal(wait);
    wait.SetCaption("9");
    wait.Start();
    wait.SetCaption("4");
    wait.ResetCaption();
    EXPECT_EQ("9", wait.Caption());
    EXPECT_TRUE(wait.Running());
    EXPECT_EQ(std::vector<String>{"start"}, journal.Events);
    wait.Stop();
}

}  // namespace
