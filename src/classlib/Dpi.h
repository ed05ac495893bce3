// Pixels per inch: the screen's, a window's, and the window metrics at a given value. The
// per-monitor calls are looked up at run time, so the program still starts on a platform that
// lacks them and then works at the system's value.
#pragma once

#include <windows.h>

// The pixels per inch that layouts in pixels were made for.
const int DesignPixelsPerInch = 96;

// The screen's pixels per inch as the process sees it (the system value).
int SystemPixelsPerInch();
// The pixels per inch of the monitor a window is on; the system's where the platform cannot say.
int WindowPixelsPerInch(HWND window);
// A GetSystemMetrics value at `ppi`; the system's where the platform cannot scale it.
int SystemMetricForPixelsPerInch(int index, int ppi);
