// Elapsed time from the platform's performance counter, for timings shown to users.
#pragma once

#include <windows.h>

class TStopwatch {
public:
    void Start() { FStart = Now(); }
    double ElapsedMs() const { return static_cast<double>(Now() - FStart) * 1000.0 / static_cast<double>(Frequency()); }

private:
    static LONGLONG Now()
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    static LONGLONG Frequency()
    {
        static const LONGLONG frequency = [] {
            LARGE_INTEGER f;
            QueryPerformanceFrequency(&f);
            return f.QuadPart;
        }();
        return frequency;
    }

    LONGLONG FStart = Now();
};
