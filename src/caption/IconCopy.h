// The title bar's icon at the size of its cell. Copying an icon from its resource is the most
// costly step of a title-bar paint, so the copy is kept until the icon or the size changes.
#pragma once

#include <windows.h>

class TIconCopy {
public:
    TIconCopy() = default;
    ~TIconCopy() { Clear(); }
    TIconCopy(const TIconCopy&) = delete;
    TIconCopy& operator=(const TIconCopy&) = delete;

    // The image of `source` that best fits the size; null when none can be made.
    HICON Get(HICON source, int width, int height);
    // Forgets the copy: the next Get makes a new one.
    void Clear();

private:
    HICON FSource = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    HICON FCopy = nullptr;
};
