#include "check/ReportFormat.h"

#include <cstdio>

namespace {

// The page names no other resource, and says so to the browser: nothing in it may load any.
const char* const Head = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>)";

const char* const Style = R"(</title>
<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 24px; color: #1d2330; background: #fff; }
h1 { font-size: 20px; margin: 0 0 4px; }
p.meta { margin: 0 0 16px; color: #4a5366; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 6px 10px; border-bottom: 1px solid #d9dde6; }
th { background: #eef1f6; font-weight: 600; }
td.verdict { font-weight: 700; width: 4em; }
tr.pass td.verdict { color: #1b7a35; } tr.pass { background: #eef9f0; }
tr.warn td.verdict { color: #8a5a00; } tr.warn { background: #fff6e0; }
tr.fail td.verdict { color: #b3261e; } tr.fail { background: #fdecea; }
tr.skip td.verdict { color: #6b7280; } tr.skip { background: #f4f5f7; }
td.rfc { white-space: nowrap; color: #4a5366; }
details summary { cursor: pointer; color: #34508a; }
pre { margin: 6px 0 0; padding: 8px; background: #fff; border: 1px solid #d9dde6; white-space: pre-wrap;
      word-break: break-all; font: 12px/1.35 ui-monospace, monospace; }
span.pass { color: #1b7a35; } span.warn { color: #8a5a00; } span.fail { color: #b3261e; } span.skip { color: #6b7280; }
</style>
</head>
<body>
)";

}  // namespace

// The server's text as text, never as markup; bytes that are no UTF-8 as the characters of
// their numbers.
String HtmlEscaped(const String& Text)
{
    String out;
    for (size_t at = 0; at < Text.size();) {
        const TTextPiece piece = TextPieceAt(Text, at);
        const char c = Text[at];
        if (piece.Unsafe) {
            out += UnsafeText(piece);
        } else if (!piece.Character) {
            char code[16];
            std::snprintf(code, sizeof code, "&#x%X;", static_cast<unsigned>(piece.Code));
            out += code;
        } else if (piece.Length > 1) {
            out.append(Text, at, piece.Length);
        } else {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
            }
        }
        at += piece.Length;
    }
    return out;
}

namespace {

String VerdictClass(TCheckVerdict Verdict)
{
    String name = CheckVerdictText(Verdict);
    for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    return name;
}

String Row(const TCheckResult& Result)
{
    String cell = HtmlEscaped(Result.Detail);
    if (!Result.Evidence.empty()) {
        cell += "<details><summary>Evidence (" + IntToStr(Result.Evidence.size()) +
                (Result.Evidence.size() == 1 ? " line" : " lines") + ")</summary><pre>";
        for (const String& line : Result.Evidence) cell += HtmlEscaped(line) + "\n";
        cell += "</pre></details>";
    }
    return "<tr class=\"" + VerdictClass(Result.Verdict) + "\"><td class=\"verdict\">" +
           CheckVerdictText(Result.Verdict) + "</td><td>" + HtmlEscaped(Result.Group) + "</td><td>" +
           HtmlEscaped(Result.Name) + "</td><td>" + cell + "</td><td class=\"rfc\">" + HtmlEscaped(Result.Rfc) + "</td></tr>\n";
}

}  // namespace

String ReportHtml(const TCheckReport& Report)
{
    const TCheckVerdict worst = Report.Reachable || Report.CutShort ? Report.Worst() : TCheckVerdict::Fail;
    String page = String(Head) + "POP3 server check: " + HtmlEscaped(Report.Server) + Style;
    page += "<h1>POP3 server check: " + HtmlEscaped(Report.Server) + "</h1>\n<p class=\"meta\">Started " +
            HtmlEscaped(Report.StartedAt) + ". <span class=\"" + VerdictClass(worst) + "\"><b>" +
            CheckVerdictText(worst) + "</b></span>: " + HtmlEscaped(ReportSummary(Report)) + ".</p>\n";
    page += "<table>\n<thead><tr><th>Verdict</th><th>Group</th><th>Check</th><th>Found</th><th>RFC</th></tr></thead>\n"
            "<tbody>\n";
    for (const TCheckResult& result : Report.Results) page += Row(result);
    return page + "</tbody>\n</table>\n</body>\n</html>\n";
}
