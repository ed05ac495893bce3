#include "classlib/TextMeasure.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

TTextMeasure::TTextMeasure(const TWidths& widths, int tabWidth) : FWidths(widths), FTabWidth(std::max(tabWidth, 1))
{
}

int TTextMeasure::Width(const char* s, int n) const
{
    int x = 0;
    for (int i = 0; i < n; ++i) x = Advance(x, s[i]);
    return x;
}

int TTextMeasure::OffsetAt(const char* s, int n, int x) const
{
    int left = 0;
    for (int i = 0; i < n; ++i) {
        const int right = Advance(left, s[i]);
        if (x < (left + right + 1) / 2) return i;
        left = right;
    }
    return n;
}

void TTextMeasure::Wrap(const char* s, int n, int width, std::vector<int>& rowStarts) const
{
    rowStarts.assign(1, 0);
    if (width <= 0) return;
    for (int start = 0;;) {
        int i = start;
        for (int x = 0; i < n && (x = Advance(x, s[i])) <= width;) ++i;
        if (i >= n) return;
        int next;
        if (IsBlank(s[i])) {
            next = i;
            while (next < n && IsBlank(s[next])) ++next;
        } else {
            int wordStart = i;
            while (wordStart > start && !IsBlank(s[wordStart - 1])) --wordStart;
            next = wordStart > start ? wordStart : std::max(i, start + 1);
        }
        if (next >= n) return;
        rowStarts.push_back(next);
        start = next;
    }
}
