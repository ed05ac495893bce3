#include "classlib/MemoLayout.h"

#include <algorithm>

namespace {

const String EmptyLine;

}  // namespace

void TMemoLayout::Format(const TTextMeasure& measure, int wrapWidth)
{
    FMeasure = measure;
    FWrapWidth = std::max(wrapWidth, 0);
    Reset();
}

void TMemoLayout::Reset()
{
    FRowEnds.clear();
    FMaxWidth = 0;
    FStartsLine = -1;
    Update();
}

void TMemoLayout::Update()
{
    if (FLines.Count() < static_cast<int>(FRowEnds.size())) return Reset();
    for (int line = static_cast<int>(FRowEnds.size()); line < FLines.Count(); ++line) {
        const String& text = FLines[line];
        const int length = static_cast<int>(text.size());
        int rows = 1;
        if (FWrapWidth > 0)
            rows = static_cast<int>(RowStarts(line).size());
        else
            FMaxWidth = std::max(FMaxWidth, FMeasure.Width(text.data(), length));
        FRowEnds.push_back(RowsBefore(line) + rows);
    }
}

const String& TMemoLayout::LineText(int line) const
{
    return line < FLines.Count() ? FLines[line] : EmptyLine;
}

const std::vector<int>& TMemoLayout::RowStarts(int line) const
{
    if (line != FStartsLine) {
        const String& text = LineText(line);
        FMeasure.Wrap(text.data(), static_cast<int>(text.size()), FWrapWidth, FStarts);
        FStartsLine = line;
    }
    return FStarts;
}

TMemoRow TMemoLayout::Row(int row) const
{
    const int line = static_cast<int>(std::upper_bound(FRowEnds.begin(), FRowEnds.end(), row) - FRowEnds.begin());
    const int length = static_cast<int>(LineText(line).size());
    const int index = row - RowsBefore(line);
    if (index == 0 && (line == static_cast<int>(FRowEnds.size()) || FRowEnds[line] == RowsBefore(line) + 1))
        return {line, 0, length};
    const std::vector<int>& starts = RowStarts(line);
    const int end = index + 1 < static_cast<int>(starts.size()) ? starts[index + 1] : length;
    return {line, starts[index], end};
}

int TMemoLayout::RowOf(TMemoPos pos) const
{
    const int first = RowsBefore(pos.Line);
    if (pos.Line == static_cast<int>(FRowEnds.size()) || FRowEnds[pos.Line] == first + 1) return first;
    const std::vector<int>& starts = RowStarts(pos.Line);
    return first + static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos.Offset) - starts.begin()) - 1;
}

int TMemoLayout::XOf(TMemoPos pos) const
{
    const TMemoRow row = Row(RowOf(pos));
    return FMeasure.Width(LineText(row.Line).data() + row.Start, pos.Offset - row.Start);
}

TMemoPos TMemoLayout::PosAt(int row, int x) const
{
    const TMemoRow r = Row(row);
    const String& text = LineText(r.Line);
    int offset = r.Start + FMeasure.OffsetAt(text.data() + r.Start, r.End - r.Start, x);
    if (r.End < static_cast<int>(text.size())) offset = std::min(offset, r.End - 1);
    return {r.Line, offset};
}
