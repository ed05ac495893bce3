#include "check/ReportFormat.h"

#include <cstdio>

String JsonQuoted(const String& Text)
{
    String out = "\"";
    for (size_t at = 0; at < Text.size();) {
        const TTextPiece piece = TextPieceAt(Text, at);
        if (piece.Code == '"' || piece.Code == '\\') {
            out += '\\';
            out += Text[at];
        } else if (piece.Character && !piece.Unsafe && piece.Code >= 0x20) {
            out.append(Text, at, piece.Length);
        } else {
            // A control character, a bidirectional override, or a byte that is no UTF-8: the
            // character of its number.
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(piece.Code));
            out += code;
        }
        at += piece.Length;
    }
    return out + "\"";
}

namespace {

// Seconds, or null for a step not reached.
String Seconds(double Value)
{
    return Value >= 0 ? DecimalText(Value) : String("null");
}

// What monitoring reads: each step's time, the thresholds, and the handshake's facts.
String Measures(const TCheckReport& Report)
{
    const TCheckPhases& p = Report.Phases;
    const TCheckThresholds& t = Report.Thresholds;
    const auto limit = [](double Value) { return Value > 0 ? DecimalText(Value) : String("null"); };
    String json = ",\n  \"profile\": " + JsonQuoted(Report.Quick ? "quick" : "full") +
                  ",\n  \"phases\": {\"connect\": " + Seconds(p.Connect) + ", \"tls\": " + Seconds(p.Tls) +
                  ", \"greeting\": " + Seconds(p.Greeting) + ", \"login\": " + Seconds(p.LogIn) +
                  ", \"stat\": " + Seconds(p.Stat) + ", \"total\": " + Seconds(p.Total) + "}" +
                  ",\n  \"thresholds\": {\"totalWarning\": " + limit(t.TotalWarn) + ", \"totalCritical\": " +
                  limit(t.TotalCrit) + ", \"certificateWarningDays\": " + IntToStr(t.CertificateWarnDays) +
                  ", \"certificateCriticalDays\": " + IntToStr(t.CertificateCritDays) + "}";
    if (Report.Tls)
        json += ",\n  \"tls\": {\"protocol\": " + JsonQuoted(Report.TlsProtocol) + ", \"cipher\": " +
                JsonQuoted(Report.TlsCipher) + ", \"certificateDays\": " + IntToStr(Report.CertificateDays) +
                ", \"certificateExpiry\": " + IntToStr(static_cast<long long>(Report.CertificateExpiry)) + "}";
    if (Report.RetrBytesPerSecond >= 0) json += ",\n  \"retrBytesPerSecond\": " + DecimalText(Report.RetrBytesPerSecond);
    return json;
}

}  // namespace

String ReportJson(const TCheckReport& Report)
{
    String json = "{\n  \"server\": " + JsonQuoted(Report.Server) + ",\n  \"startedAt\": " + JsonQuoted(Report.StartedAt) +
                  ",\n  \"reachable\": " + (Report.Reachable ? "true" : "false") +
                  ",\n  \"cutShort\": " + (Report.CutShort ? "true" : "false") + ",\n  \"verdict\": " +
                  JsonQuoted(CheckVerdictText(Report.Worst())) + ",\n  \"exitCode\": " + IntToStr(Report.ExitCode()) +
                  ",\n  \"summary\": " + JsonQuoted(ReportSummary(Report)) + Measures(Report) + ",\n  \"results\": [";
    const char* separator = "\n";
    for (const TCheckResult& result : Report.Results) {
        json += separator;
        separator = ",\n";
        json += "    {\"group\": " + JsonQuoted(result.Group) + ", \"name\": " + JsonQuoted(result.Name) +
                ", \"verdict\": " + JsonQuoted(CheckVerdictText(result.Verdict)) + ", \"detail\": " +
                JsonQuoted(result.Detail) + ", \"rfc\": " + JsonQuoted(result.Rfc) + ", \"evidence\": [";
        for (size_t i = 0; i < result.Evidence.size(); ++i) json += (i ? ", " : "") + JsonQuoted(result.Evidence[i]);
        json += "]}";
    }
    return json + (Report.Results.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
