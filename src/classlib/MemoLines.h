// The memo's line store. A transcript grows by one line after every message the program
// handles, to millions of lines, so appending must cost the same at the millionth line as at
// the first and nothing is ever dropped.
#pragma once

#include <deque>

#include "classlib/Classes.h"

class TMemoLines : public TStrings {
public:
    String ClassName() const override { return "TMemoLines"; }
    int Count() const override { return static_cast<int>(FLines.size()); }
    const String& Get(int index) const override { return FLines.at(index); }
    // Text holding CR LF becomes several lines, as in an edit control. Returns the index of the
    // first line added.
    int Add(const String& s) override;
    void Clear() override;

    // Tells the memo about lines First .. Count() - 1.
    TMethod<void(int First)> OnAdded;
    TMethod<void()> OnCleared;

private:
    // A deque never moves its elements, so no append copies the lines already stored.
    std::deque<String> FLines;
};
