#include "classlib/MemoSelection.h"

void TMemoSelection::MoveTo(TMemoPos pos, bool extend)
{
    FCaret = pos;
    if (!extend) FAnchor = pos;
}

void TMemoSelection::Select(TMemoPos anchor, TMemoPos caret)
{
    FAnchor = anchor;
    FCaret = caret;
}

String TMemoSelection::Text(const TStrings& lines) const
{
    const TMemoPos start = Start();
    const TMemoPos end = End();
    String text;
    for (int line = start.Line; line <= end.Line && line < lines.Count(); ++line) {
        const String& s = lines[line];
        const String::size_type from = line == start.Line ? start.Offset : 0;
        const String::size_type to = line == end.Line ? static_cast<String::size_type>(end.Offset) : s.size();
        text.append(s, from, to - from);
        if (line < end.Line) text += "\r\n";
    }
    return text;
}
