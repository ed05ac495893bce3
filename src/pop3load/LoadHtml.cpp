// The HTML page: one file with no external resource, the server's text escaped, and two charts
// drawn as inline SVG over the run's seconds.
#include <algorithm>
#include <cstdio>

#include "check/ReportFormat.h"
#include "pop3load/LoadReport.h"

namespace {

const char* const Style = R"(<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 24px; color: #1d2733; }
h1 { font-size: 20px; } h2 { font-size: 16px; margin-top: 24px; }
table { border-collapse: collapse; } td, th { padding: 3px 10px; border-bottom: 1px solid #dde3ea; text-align: right; }
td:first-child, th:first-child { text-align: left; } .meta { color: #52606d; }
.ok { color: #1b7a35; } .bad { color: #b3261e; }
svg { background: #fbfcfd; border: 1px solid #dde3ea; } .chart text { font-size: 11px; fill: #52606d; }
pre { background: #f3f5f7; padding: 6px; }
</style>
)";

const int Width = 720, Height = 230, Left = 60, Right = 110, Top = 24, Bottom = 28;

String Num(double Value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", Value);
    return text;
}

struct TSeries {
    const char* Name;
    const char* Colour;
    std::vector<double> Values;
};

// A line chart of the series over the run's seconds, the axis from 0 to the highest value.
String Chart(const String& Title, const String& Unit, const std::vector<TSeries>& Series)
{
    double top = 0;
    size_t points = 0;
    for (const TSeries& s : Series) {
        for (double v : s.Values) top = std::max(top, v);
        points = std::max(points, s.Values.size());
    }
    if (top <= 0) top = 1;
    const double plotW = Width - Left - Right, plotH = Height - Top - Bottom;
    const auto x = [&](size_t at) { return Left + (points > 1 ? plotW * static_cast<double>(at) / (points - 1) : 0); };
    const auto y = [&](double v) { return Top + plotH - plotH * v / top; };
    String svg = "<h2>" + HtmlEscaped(Title) + "</h2>\n<svg class=\"chart\" width=\"" + IntToStr(Width) + "\" height=\"" +
                 IntToStr(Height) + "\" viewBox=\"0 0 " + IntToStr(Width) + " " + IntToStr(Height) +
                 "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"" + HtmlEscaped(Title) + "\">\n";
    for (int tick = 0; tick <= 4; ++tick) {
        const double v = top * tick / 4;
        svg += "<line x1=\"" + IntToStr(Left) + "\" x2=\"" + Num(Left + plotW) + "\" y1=\"" + Num(y(v)) + "\" y2=\"" +
               Num(y(v)) + "\" stroke=\"#e4e8ee\"/><text x=\"" + IntToStr(Left - 6) + "\" y=\"" + Num(y(v) + 4) +
               "\" text-anchor=\"end\">" + Num(v) + "</text>\n";
    }
    svg += "<text x=\"" + IntToStr(Left) + "\" y=\"" + IntToStr(Height - 8) + "\">0 s</text><text x=\"" + Num(Left + plotW) +
           "\" y=\"" + IntToStr(Height - 8) + "\" text-anchor=\"end\">" + IntToStr(points) + " s</text>\n";
    svg += "<text x=\"" + IntToStr(Left - 6) + "\" y=\"" + IntToStr(Top - 10) + "\" text-anchor=\"end\">" + HtmlEscaped(Unit) + "</text>\n";
    for (size_t i = 0; i < Series.size(); ++i) {
        const TSeries& s = Series[i];
        String path;
        for (size_t at = 0; at < s.Values.size(); ++at) path += (at ? " L" : "M") + Num(x(at)) + " " + Num(y(s.Values[at]));
        svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + s.Colour + "\" stroke-width=\"2\"/>\n";
        const String ly = IntToStr(Top + 14 + 18 * static_cast<int>(i));
        svg += "<rect x=\"" + Num(Left + plotW + 12) + "\" y=\"" + IntToStr(Top + 5 + 18 * static_cast<int>(i)) +
               "\" width=\"12\" height=\"4\" fill=\"" + s.Colour + "\"/><text x=\"" + Num(Left + plotW + 30) + "\" y=\"" +
               ly + "\">" + s.Name + "</text>\n";
    }
    return svg + "</svg>\n";
}

String Cell(const String& Text)
{
    return "<td>" + HtmlEscaped(Text) + "</td>";
}

}  // namespace

String LoadReportHtml(const TLoadStats& Stats)
{
    const auto count = [](uint64_t n) { return IntToStr(static_cast<long long>(n)); };
    const bool clean = Stats.ExitCode() == 0;
    String page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>POP3 load: " +
                  HtmlEscaped(Stats.Server) + "</title>\n" + Style + "</head>\n<body>\n";
    page += "<h1>POP3 load: " + HtmlEscaped(Stats.Server) + "</h1>\n<p class=\"meta\">Started " +
            HtmlEscaped(Stats.StartedAt) + ", " + count(Stats.Target) + " sessions at once, profile " +
            HtmlEscaped(Stats.Profile) + ". Ran " + Num(Stats.Seconds) + " s" +
            (Stats.Interrupted ? " (interrupted)" : "") + ": " + count(Stats.Started) + " sessions, " +
            count(Stats.Completed) + " completed, " + count(Stats.Failed) + " failed, " + count(Stats.Cancelled) +
            " cancelled; concurrency reached " + count(Stats.Concurrency) + ". " +
            Num(PerSecond(Stats.Completed + Stats.Failed, Stats.Seconds)) + " sessions/s, " +
            Num(PerSecond(Stats.Commands, Stats.Seconds)) + " commands/s, " +
            Num(PerSecond(Stats.Octets, Stats.Seconds)) + " octets/s. <b class=\"" + (clean ? "ok" : "bad") +
            "\">Exit code " + IntToStr(Stats.ExitCode()) + "</b>.</p>\n";
    page += "<h2>Latency</h2>\n<table>\n<tr><th></th><th>count</th><th>p50</th><th>p90</th><th>p99</th><th>p99.9</th><th>max</th></tr>\n";
    for (const String& name : LatencyOrder(Stats)) {
        const TLatencyHistogram& h = Stats.Latency.at(name);
        page += "<tr>" + Cell(name) + Cell(count(h.Count()));
        for (double fraction : {0.5, 0.9, 0.99, 0.999}) page += Cell(MicrosText(h.Percentile(fraction)));
        page += Cell(MicrosText(h.Max())) + "</tr>\n";
    }
    page += "</table>\n";
    std::vector<TSeries> latency = {{"p50", "#2f6fb5", {}}, {"p90", "#e09b2d", {}}, {"p99", "#b3261e", {}}};
    std::vector<TSeries> rate = {{"sessions/s", "#1b7a35", {}}, {"errors/s", "#b3261e", {}}};
    for (const TLoadSecond& second : Stats.Timeline) {
        latency[0].Values.push_back(static_cast<double>(second.P50) / 1000);
        latency[1].Values.push_back(static_cast<double>(second.P90) / 1000);
        latency[2].Values.push_back(static_cast<double>(second.P99) / 1000);
        rate[0].Values.push_back(static_cast<double>(second.Ended));
        rate[1].Values.push_back(static_cast<double>(second.Errors));
    }
    page += Chart("Latency percentiles of every reply, second by second", "ms", latency);
    page += Chart("Sessions per second", "per s", rate);
    page += "<h2>Errors: " + (Stats.ErrorCount() == 0 ? String("none") : count(Stats.ErrorCount())) + "</h2>\n";
    if (Stats.ErrorCount() > 0) {
        page += "<table>\n<tr><th>kind</th><th>count</th><th>example</th></tr>\n";
        for (size_t kind = 0; kind < LoadErrorKinds; ++kind) {
            const TErrorTally& tally = Stats.Errors[kind];
            if (tally.Count == 0) continue;
            page += "<tr>" + Cell(LoadErrorName(static_cast<TLoadError>(kind))) + Cell(count(tally.Count)) +
                    "<td style=\"text-align:left\">" + HtmlEscaped(tally.Example) + "</td></tr>\n";
        }
        page += "</table>\n";
    }
    page += "<h2>Consistency: " + (Stats.ConsistencyCount == 0 ? String("no error") : count(Stats.ConsistencyCount) + " errors") + "</h2>\n";
    for (const TConsistencyError& error : Stats.Consistency) {
        page += "<p class=\"bad\">" + HtmlEscaped(error.What) + "</p>\n<pre>";
        for (const String& line : error.Evidence) page += HtmlEscaped(line) + "\n";
        page += "</pre>\n";
    }
    return page + "</body>\n</html>\n";
}
