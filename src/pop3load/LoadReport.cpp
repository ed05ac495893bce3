#include "pop3load/LoadReport.h"

#include <cstdio>

#include "check/ReportFormat.h"
#include "pop3/Pop3Text.h"

namespace {

String Fixed(double Value, int Decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
    return text;
}

String Padded(const String& Text, size_t Width, bool Left)
{
    if (Text.size() >= Width) return Text;
    const String pad(Width - Text.size(), ' ');
    return Left ? Text + pad : pad + Text;
}

}  // namespace

double PerSecond(uint64_t Count, double Seconds)
{
    return Seconds > 0 ? static_cast<double>(Count) / Seconds : 0;
}

String MicrosText(uint64_t Micros)
{
    return Pop3Text::DurationText(static_cast<double>(Micros) / 1000);
}

String LoadProgressLine(double Seconds, const TLoadSecond& Second, uint64_t Open, uint64_t P99, uint64_t Errors)
{
    return Fixed(Seconds, 0) + " s: " + IntToStr(static_cast<long long>(Open)) + " open, " +
           IntToStr(static_cast<long long>(Second.Ended)) + " sessions/s, p99 " + MicrosText(P99) + ", " +
           IntToStr(static_cast<long long>(Errors)) + (Errors == 1 ? " error" : " errors");
}

String LoadReportText(const TLoadStats& Stats)
{
    const auto count = [](uint64_t n) { return IntToStr(static_cast<long long>(n)); };
    String text = "pop3load: " + PrintableText(Stats.Server) + ", " + count(Stats.Target) + " sessions at once, profile " +
                  PrintableText(Stats.Profile) + (Stats.Runs > 1 ? ", " + IntToStr(Stats.Runs) + " runs merged" : "") + "\n";
    text += "Ran " + Fixed(Stats.Seconds, 1) + " s" + (Stats.Interrupted ? " (interrupted)" : "") + ": " +
            count(Stats.Started) + " sessions (" + count(Stats.Completed) + " completed, " + count(Stats.Failed) +
            " failed, " + count(Stats.Cancelled) + " cancelled), concurrency reached " + count(Stats.Concurrency) + "\n";
    text += "Rates: " + Fixed(PerSecond(Stats.Completed + Stats.Failed, Stats.Seconds), 1) + " sessions/s, " +
            Fixed(PerSecond(Stats.Commands, Stats.Seconds), 1) + " commands/s, " +
            Fixed(PerSecond(Stats.Octets, Stats.Seconds), 0) + " octets/s\n\n";
    text += Padded("", 10, true);
    for (const char* title : {"count", "p50", "p90", "p99", "p99.9", "max"}) text += Padded(title, 11, false);
    text += "\n";
    for (const String& name : LatencyOrder(Stats)) {
        const TLatencyHistogram& h = Stats.Latency.at(name);
        text += Padded(name, 10, true) + Padded(count(h.Count()), 11, false);
        for (double fraction : {0.5, 0.9, 0.99, 0.999}) text += Padded(MicrosText(h.Percentile(fraction)), 11, false);
        text += Padded(MicrosText(h.Max()), 11, false) + "\n";
    }
    const uint64_t errors = Stats.ErrorCount();
    text += "\nErrors: " + (errors == 0 ? String("none") : count(errors)) + "\n";
    for (size_t kind = 0; kind < LoadErrorKinds; ++kind) {
        const TErrorTally& tally = Stats.Errors[kind];
        if (tally.Count == 0) continue;
        text += "  " + Padded(LoadErrorName(static_cast<TLoadError>(kind)), 12, true) + Padded(count(tally.Count), 8, false) +
                "  e.g. " + PrintableText(tally.Example) + "\n";
    }
    text += "Consistency: " + (Stats.ConsistencyCount == 0 ? String("no error") : count(Stats.ConsistencyCount) + " errors") + "\n";
    for (const TConsistencyError& error : Stats.Consistency) {
        text += "  " + PrintableText(error.What) + "\n";
        for (const String& line : error.Evidence) text += "    " + PrintableText(line) + "\n";
    }
    return text + "Exit code " + IntToStr(Stats.ExitCode()) + "\n";
}
