#include "check/ReportFormat.h"

namespace {

const char* const StateWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// A number as the guidelines' performance data takes it: never in scientific notation.

String Threshold(double Value)
{
    return Value > 0 ? DecimalText(Value) : String();
}

// The first of the gravest results: what a monitoring system's operator reads first.
const TCheckResult* Gravest(const TCheckReport& Report)
{
    const TCheckResult* gravest = nullptr;
    for (const TCheckResult& result : Report.Results)
        if (result.Verdict > TCheckVerdict::Pass && (!gravest || result.Verdict > gravest->Verdict)) gravest = &result;
    return gravest;
}

String Reason(const TCheckReport& Report)
{
    if (!Report.Reachable && !Report.CutShort) {
        const TCheckResult* gravest = Gravest(Report);
        return "cannot reach the server" + (gravest ? ": " + gravest->Detail : String());
    }
    if (const TCheckResult* gravest = Gravest(Report))
        return gravest->Group + ": " + gravest->Name + (gravest->Detail.empty() ? "" : ": " + gravest->Detail);
    if (Report.CutShort) return "cut short: the time budget ran out";
    const TCheckPhases& phases = Report.Phases;
    String reason = phases.Total >= 0 ? DecimalText(phases.Total) + " s to STAT answered" : String("greeted");
    if (Report.Tls) reason += ", certificate expires in " + IntToStr(Report.CertificateDays) + " days";
    return reason;
}

String PerformanceData(const TCheckReport& Report)
{
    String data;
    const auto add = [&](const char* label, const String& value) { data += (data.empty() ? "'" : " '") + String(label) + "'=" + value; };
    const auto seconds = [&](const char* label, double value, const String& thresholds = ";") {
        if (value >= 0) add(label, DecimalText(value) + "s;" + thresholds + ";0;");
    };
    const TCheckPhases& phases = Report.Phases;
    seconds("connect", phases.Connect);
    seconds("tls", phases.Tls);
    seconds("greeting", phases.Greeting);
    seconds("login", phases.LogIn);
    seconds("stat", phases.Stat);
    const TCheckThresholds& limits = Report.Thresholds;
    seconds("total", phases.Total, Threshold(limits.TotalWarn) + ";" + Threshold(limits.TotalCrit));
    // Fewer days are worse: the guidelines' range "N:" alerts under N.
    if (Report.Tls)
        add("cert_days", IntToStr(Report.CertificateDays) + ";" + IntToStr(limits.CertificateWarnDays) + ":;" +
                             IntToStr(limits.CertificateCritDays) + ":;;");
    if (!Report.Quick) {
        int counts[4] = {};
        for (const TCheckResult& result : Report.Results) ++counts[static_cast<int>(result.Verdict)];
        add("passed", IntToStr(counts[static_cast<int>(TCheckVerdict::Pass)]) + ";;;0;");
        add("warnings", IntToStr(counts[static_cast<int>(TCheckVerdict::Warn)]) + ";;;0;");
        add("failed", IntToStr(counts[static_cast<int>(TCheckVerdict::Fail)]) + ";;;0;");
        add("skipped", IntToStr(counts[static_cast<int>(TCheckVerdict::Skip)]) + ";;;0;");
        if (Report.RetrBytesPerSecond >= 0) add("retr_throughput", DecimalText(Report.RetrBytesPerSecond) + "B;;;0;");
    }
    return data;
}

}  // namespace

String PluginText(const String& Text)
{
    String out;
    for (size_t at = 0; at < Text.size();) {
        const TTextPiece piece = TextPieceAt(Text, at);
        // "|" would start the performance data, a line break the long output.
        if (piece.Unsafe || !piece.Character || piece.Code == '|') out += UnsafeText(piece);
        else out.append(Text, at, piece.Length);
        at += piece.Length;
    }
    return out;
}

int NagiosState(const TCheckReport& Report, TUnreachable Unreachable)
{
    const int code = Report.ExitCode();
    if (code == 3 && Unreachable == TUnreachable::Critical) return 2;
    return code;
}

String ReportNagios(const TCheckReport& Report, TUnreachable Unreachable)
{
    const String data = PerformanceData(Report);
    String out = "POP3 " + String(StateWords[NagiosState(Report, Unreachable)]) + " - " + PluginText(Reason(Report)) +
                 (data.empty() ? "" : " | " + data) + "\n";
    for (const TCheckResult& result : Report.Results)
        if (result.Verdict != TCheckVerdict::Pass)
            out += PluginText(CheckVerdictText(result.Verdict) + " " + result.Group + ": " + result.Name +
                              (result.Detail.empty() ? "" : ": " + result.Detail)) +
                   "\n";
    return out;
}
