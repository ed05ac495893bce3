// Compares the window menu's item states item by item, so a failure names the item.
#pragma once

#include <gtest/gtest.h>

#include "caption/CaptionLayout.h"

inline void ExpectMenuState(const TWindowMenuState& actual, const TWindowMenuState& expected)
{
    EXPECT_EQ(actual.Restore, expected.Restore);
    EXPECT_EQ(actual.Move, expected.Move);
    EXPECT_EQ(actual.Size, expected.Size);
    EXPECT_EQ(actual.Minimize, expected.Minimize);
    EXPECT_EQ(actual.Maximize, expected.Maximize);
    EXPECT_EQ(actual.DefaultItem, expected.DefaultItem);
}
