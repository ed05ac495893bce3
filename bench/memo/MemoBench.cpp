// The transcript's hot path: one line appended to a visible memo, then one pass of message
// processing, as the POP3 client does for every line of a listing; against the same loop
// without the memo.
//
// The machine is shared, so its speed drifts during a run. The two loops therefore take turns
// in slices of 10,000 lines, and each memo slice is compared with the bare slice run just
// before it: memo_append_vs_pump is the memo's total over the bare total, and
// memo_last_vs_first compares the last slice's ratio with the first's (flat cost per line).
// Each figure is the median of three runs, each with a new memo.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "classlib/Application.h"
#include "classlib/Memo.h"
#include "support/Clock.h"

namespace {

const int LineCount = 100000;
const int SliceLines = 10000;
const int SliceCount = LineCount / SliceLines;

class THostWindow : public TWinControl {
public:
    THostWindow() : TWinControl(nullptr) { SetBounds(50, 50, 448, 323); }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TWinControl::CreateParams(p);
        p.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE;
        p.WndParent = nullptr;
        p.Caption = "memo benchmark";
    }
};

// A 40-character transcript line.
String LineText(int i)
{
    char text[41];
    std::snprintf(text, sizeof text, "MsgNum = %-9d MsgSize = %-12d", i, i * 37 % 100000);
    return text;
}

// Seconds for lines [first, first + SliceLines), appended to the memo when there is one.
double RunSlice(TMemo* memo, int first)
{
    const double start = WallSeconds();
    for (int i = first; i < first + SliceLines; ++i) {
        const String line = LineText(i);
        if (memo) memo->Lines()->Add(line);
        Application->ProcessMessages();
    }
    return WallSeconds() - start;
}

struct TFigures {
    double AppendVsPump;
    double LastVsFirst;
};

// One run on a new memo, aligned to fill the window.
TFigures Run(THostWindow& host)
{
    auto* memo = new TMemo(&host);
    memo->SetAlign(alClient);
    memo->SetScrollBars(ssVertical);
    memo->Font()->SetName("Arial");
    memo->Font()->SetHeight(-11);
    memo->SetParent(&host);
    Application->ProcessMessages();
    if (!IsWindowVisible(memo->Handle())) throw Exception("the memo is not visible");

    double bare[SliceCount], withMemo[SliceCount], bareTotal = 0, memoTotal = 0;
    for (int s = 0; s < SliceCount; ++s) {
        bare[s] = RunSlice(nullptr, s * SliceLines);
        withMemo[s] = RunSlice(memo, s * SliceLines);
        bareTotal += bare[s];
        memoTotal += withMemo[s];
    }
    if (memo->Lines()->Count() != LineCount) throw Exception("the memo lost lines");
    std::printf("%d lines: bare loop %.3f s, memo loop %.3f s; memo's first slice %.3f s, last %.3f s\n", LineCount,
                bareTotal, memoTotal, withMemo[0], withMemo[SliceCount - 1]);
    delete memo;
    return {memoTotal / bareTotal, (withMemo[SliceCount - 1] / bare[SliceCount - 1]) / (withMemo[0] / bare[0])};
}

double Median(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

}  // namespace

int main()
{
    try {
        THostWindow host;
        host.HandleNeeded();
        TFigures runs[3];
        for (TFigures& run : runs) run = Run(host);
        std::printf("BENCH memo_append_vs_pump %.3f\n",
                    Median(runs[0].AppendVsPump, runs[1].AppendVsPump, runs[2].AppendVsPump));
        std::printf("BENCH memo_last_vs_first %.3f\n",
                    Median(runs[0].LastVsFirst, runs[1].LastVsFirst, runs[2].LastVsFirst));
        return 0;
    } catch (const Exception& e) {
        std::printf("%s\n", e.Message().c_str());
        return 1;
    }
}
