#include "check/ReportFormat.h"

// A terminal takes control characters as commands, and bidirectional overrides reorder what it
// shows: a server's reply must not give any.
String PrintableText(const String& Text)
{
    String out;
    for (size_t at = 0; at < Text.size();) {
        const TTextPiece piece = TextPieceAt(Text, at);
        if (piece.Unsafe) out += UnsafeText(piece);
        else out.append(Text, at, piece.Length);
        at += piece.Length;
    }
    return out;
}

std::vector<String> ReportTextLines(const TCheckReport& Report)
{
    std::vector<String> lines;
    lines.push_back("Check of " + PrintableText(Report.Server) + ", started " + Report.StartedAt);
    for (const TCheckResult& result : Report.Results) {
        String line = CheckVerdictText(result.Verdict) + "  " + result.Group + "  " + result.Name;
        if (!result.Detail.empty()) line += "  " + result.Detail;
        if (!result.Rfc.empty()) line += "  (" + result.Rfc + ")";
        lines.push_back(PrintableText(line));
        // The evidence of what needs a look: a skipped check's would only repeat another's.
        if (result.Verdict != TCheckVerdict::Warn && result.Verdict != TCheckVerdict::Fail) continue;
        for (const String& evidence : result.Evidence) lines.push_back("      " + PrintableText(evidence));
    }
    lines.push_back(ReportSummary(Report));
    return lines;
}
