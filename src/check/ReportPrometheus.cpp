#include "check/ReportFormat.h"

namespace {


// One metric family: its HELP, its TYPE and its series, each labelled with the target first.
class TFamily {
public:
    TFamily(String& Out, const String& Target, const char* Name, const char* Help)
        : FOut(Out), FTarget(Target), FName(Name)
    {
        FOut += "# HELP " + FName + " " + Help + "\n# TYPE " + FName + " gauge\n";
    }
    // Labels: ",name=\"value\"..." after the target's, already escaped.
    void Add(const String& Labels, const String& Value)
    {
        FOut += FName + "{target=" + FTarget + Labels + "} " + Value + "\n";
    }

private:
    String& FOut;
    const String& FTarget;
    String FName;
};

String Label(const char* Name, const String& Value)
{
    return "," + String(Name) + "=" + PrometheusLabel(Value);
}

String Lower(String Text)
{
    for (char& c : Text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return Text;
}

const TCheckVerdict Verdicts[] = {TCheckVerdict::Pass, TCheckVerdict::Warn, TCheckVerdict::Fail, TCheckVerdict::Skip};

}  // namespace

String PrometheusLabel(const String& Value)
{
    String out = "\"";
    for (size_t at = 0; at < Value.size();) {
        const TTextPiece piece = TextPieceAt(Value, at);
        // The format's own escapes; a label value must be UTF-8, so a stray byte is written as
        // the text "\xNN", as the other forms show it.
        const String text = piece.Unsafe || !piece.Character ? UnsafeText(piece) : Value.substr(at, piece.Length);
        for (char c : text) out += c == '\\' ? "\\\\" : c == '"' ? "\\\"" : String(1, c);
        at += piece.Length;
    }
    return out + "\"";
}

String ReportPrometheus(const TCheckReport& Report)
{
    String out;
    const String target = PrometheusLabel(Report.Server);
    const bool up = Report.Reachable;
    TFamily(out, target, "pop3check_up", "Whether the server was reached and greeted.").Add("", up ? "1" : "0");

    TFamily phases(out, target, "pop3check_phase_seconds", "Seconds each step of the first session took.");
    const TCheckPhases& p = Report.Phases;
    const std::pair<const char*, double> steps[] = {{"connect", p.Connect}, {"tls", p.Tls},   {"greeting", p.Greeting},
                                                    {"login", p.LogIn},     {"stat", p.Stat}, {"total", p.Total}};
    for (const auto& step : steps)
        if (step.second >= 0) phases.Add(Label("phase", step.first), DecimalText(step.second));

    TFamily checks(out, target, "pop3check_check", "1 for the verdict each check got, 0 for the others.");
    for (const TCheckResult& result : Report.Results)
        for (TCheckVerdict verdict : Verdicts)
            checks.Add(Label("group", result.Group) + Label("check", result.Name) +
                           Label("verdict", Lower(CheckVerdictText(verdict))),
                       result.Verdict == verdict ? "1" : "0");

    TFamily counts(out, target, "pop3check_checks", "How many checks got each verdict.");
    for (TCheckVerdict verdict : Verdicts) {
        long long n = 0;
        for (const TCheckResult& result : Report.Results) n += result.Verdict == verdict;
        counts.Add(Label("verdict", Lower(CheckVerdictText(verdict))), IntToStr(n));
    }

    if (Report.Tls) {
        TFamily(out, target, "pop3check_certificate_expiry_timestamp_seconds",
                "When the server's certificate expires, in seconds since 1970.")
            .Add("", IntToStr(static_cast<long long>(Report.CertificateExpiry)));
        TFamily(out, target, "pop3check_tls_info", "The TLS protocol and cipher the server agreed to.")
            .Add(Label("protocol", Report.TlsProtocol) + Label("cipher", Report.TlsCipher), "1");
    }
    return out;
}
