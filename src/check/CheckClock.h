// The check's clock: milliseconds from the performance counter, as the client times its replies.
#pragma once

#include <windows.h>

inline double CheckClockMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}
