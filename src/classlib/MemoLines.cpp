#include "classlib/MemoLines.h"

int TMemoLines::Add(const String& s)
{
    const int first = Count();
    String::size_type start = 0;
    for (String::size_type end; (end = s.find("\r\n", start)) != String::npos; start = end + 2)
        FLines.push_back(s.substr(start, end - start));
    FLines.push_back(start == 0 ? s : s.substr(start));
    if (OnAdded) OnAdded(first);
    return first;
}

void TMemoLines::Clear()
{
    FLines.clear();
    if (OnCleared) OnCleared();
}
