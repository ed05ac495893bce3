// Text geometry from a font's character widths: how wide a row is, which character a pixel
// falls on, and where a line breaks into rows at a width. Pure arithmetic over a width table
// taken once per font, so laying out a line costs no call to the platform and needs no window.
#pragma once

#include <array>
#include <vector>

class TTextMeasure {
public:
    using TWidths = std::array<int, 256>;

    TTextMeasure() { FWidths.fill(0); }
    // Tabs stop at every multiple of tabWidth, counted from the left of the row.
    TTextMeasure(const TWidths& widths, int tabWidth);

    // Where the pen stands after drawing c with the pen at x.
    int Advance(int x, char c) const
    {
        return c == '\t' ? (x / FTabWidth + 1) * FTabWidth : x + FWidths[static_cast<unsigned char>(c)];
    }
    int Width(const char* s, int n) const;
    // The character boundary nearest to x in s[0 .. n), from 0 to n.
    int OffsetAt(const char* s, int n, int x) const;

    // The start of each row of s[0 .. n) when rows are at most `width` pixels wide: breaks
    // follow the last blank that fits, blanks at a break hang past the edge, and a word wider
    // than a row is broken where it meets the edge. The first row starts at 0; a width of 0 or
    // less means one row.
    void Wrap(const char* s, int n, int width, std::vector<int>& rowStarts) const;

private:
    TWidths FWidths;
    int FTabWidth = 1;
};
