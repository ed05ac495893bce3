// Which part of which line each display row of the memo shows. Rows are counted per line as
// lines arrive, so an append costs the length of the new line; only a new font or width lays
// every line out again.
#pragma once

#include <vector>

#include "classlib/Classes.h"
#include "classlib/TextMeasure.h"

// A place between two characters. The text ends, as in an edit control whose every line ends
// with CR LF, at the start of an empty line after the last line: Line runs to Count().
struct TMemoPos {
    int Line = 0;
    int Offset = 0;

    bool operator==(const TMemoPos& o) const { return Line == o.Line && Offset == o.Offset; }
    bool operator!=(const TMemoPos& o) const { return !(*this == o); }
    bool operator<(const TMemoPos& o) const { return Line < o.Line || (Line == o.Line && Offset < o.Offset); }
};

// Characters [Start, End) of line Line; the blanks a row breaks after are part of it.
struct TMemoRow {
    int Line = 0;
    int Start = 0;
    int End = 0;
};

class TMemoLayout {
public:
    explicit TMemoLayout(const TStrings& lines) : FLines(lines) {}

    const TTextMeasure& Measure() const { return FMeasure; }
    int WrapWidth() const { return FWrapWidth; }
    // Lays every line out again in a font and a width (0 or less: no wrapping).
    void Format(const TTextMeasure& measure, int wrapWidth);

    // Lays out the lines added to the store since the last call; after the store was cleared,
    // starts again.
    void Update();

    const String& LineText(int line) const;  // the empty text for the line after the last
    int RowCount() const { return RowsBefore(static_cast<int>(FRowEnds.size())) + 1; }
    TMemoRow Row(int row) const;
    int RowOf(TMemoPos pos) const;
    // Pixels from the left of the row that shows pos.
    int XOf(TMemoPos pos) const;
    // The place in `row` nearest to x; on a row that a wrap ends, at most before its last
    // character, so that the place stays on that row.
    TMemoPos PosAt(int row, int x) const;
    // The widest line when lines do not wrap, else the wrap width.
    int MaxWidth() const { return FWrapWidth > 0 ? FWrapWidth : FMaxWidth; }

private:
    void Reset();
    int RowsBefore(int line) const { return line == 0 ? 0 : FRowEnds[line - 1]; }
    const std::vector<int>& RowStarts(int line) const;

    const TStrings& FLines;
    TTextMeasure FMeasure;
    int FWrapWidth = 0;
    int FMaxWidth = 0;
    std::vector<int> FRowEnds;  // rows of lines 0 .. i, for each laid-out line i
    // The rows of the line last asked for: painting asks for neighbouring rows of one line.
    mutable int FStartsLine = -1;
    mutable std::vector<int> FStarts;
};
