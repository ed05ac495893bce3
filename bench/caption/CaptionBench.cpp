// One full title-bar paint (WM_NCPAINT of the whole window) of a window laid out like the
// exerciser's, with the caption painter, against the platform's own paint of the same window
// without it. The two take turns in slices on the one window, the component attached for its
// slices and freed for the platform's, and each figure is the median of the slice ratios, so
// the machine's drift during the run falls out.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "caption/VexaCap.h"
#include "classlib/Application.h"
#include "support/Clock.h"

namespace {

const int SlicePaints = 200;
const int Slices = 15;

double PaintSlice(HWND window)
{
    const double start = WallSeconds();
    for (int i = 0; i < SlicePaints; ++i) SendMessageA(window, WM_NCPAINT, 1, 0);
    GdiFlush();
    return WallSeconds() - start;
}

}  // namespace

int main()
{
    Application->Initialize();
    TForm form(nullptr);
    form.SetCaption("Varnel Mail");
    form.SetBorderStyle(bsSingle);
    form.SetBorderIcons({biSystemMenu, biMinimize});
    form.SetBounds(245, 149, 448, 323);
    form.Show();
    Application->ProcessMessages();
    HWND window = form.Handle();
    std::vector<double> ratios;
    for (int s = 0; s < Slices; ++s) {
        const double native = PaintSlice(window);
        auto* caption = new TVexaCaption(&form);
        caption->CaptionFont()->SetStyle({fsBold});
        const double painted = PaintSlice(window);
        delete caption;
        ratios.push_back(painted / native);
        Application->ProcessMessages();
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("slices of %d paints: ratio min %.2f, max %.2f\n", SlicePaints, ratios.front(), ratios.back());
    std::printf("BENCH caption_paint_vs_native %.2f\n", ratios[ratios.size() / 2]);
    return 0;
}
