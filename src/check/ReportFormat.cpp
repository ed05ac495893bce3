#include "check/ReportFormat.h"

#include <cstdio>

String ReportSummary(const TCheckReport& Report)
{
    const String exitCode = "; exit code " + IntToStr(Report.ExitCode());
    if (!Report.Reachable && !Report.CutShort) return "the server cannot be reached" + exitCode;
    int counts[4] = {};
    for (const TCheckResult& result : Report.Results) ++counts[static_cast<int>(result.Verdict)];
    const auto count = [&](TCheckVerdict verdict, const String& one, const String& many) {
        const int n = counts[static_cast<int>(verdict)];
        return IntToStr(n) + " " + (n == 1 ? one : many);
    };
    const size_t checks = Report.Results.size();
    return IntToStr(checks) + (checks == 1 ? " check: " : " checks: ") + count(TCheckVerdict::Pass, "passed", "passed") +
           ", " + count(TCheckVerdict::Warn, "warning", "warnings") + ", " +
           count(TCheckVerdict::Fail, "failed", "failed") + ", " + count(TCheckVerdict::Skip, "skipped", "skipped") +
           (Report.CutShort ? "; cut short: the time budget ran out" : "") + exitCode;
}

String DecimalText(double Value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", Value);
    return text;
}

TTextPiece TextPieceAt(const String& Text, size_t At)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
    TTextPiece piece;
    const unsigned char lead = byte(At);
    piece.Code = lead;
    size_t length = 1;
    uint32_t code = lead;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else if (lead >= 0x80) piece.Character = false;
    for (size_t i = 1; i < length && piece.Character; ++i) {
        if (At + i >= Text.size() || (byte(At + i) & 0xC0) != 0x80) piece.Character = false;
        else code = (code << 6) | (byte(At + i) & 0x3F);
    }
    // Overlong forms, surrogates and numbers past the last character are no characters.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) piece.Character = false;
    if (piece.Character) {
        piece.Length = length;
        piece.Code = code;
    }
    const uint32_t c = piece.Code;
    piece.Unsafe = (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                   (c >= 0x2066 && c <= 0x2069);
    return piece;
}

String UnsafeText(const TTextPiece& Piece)
{
    char code[16];
    const bool byte = !Piece.Character || Piece.Code < 0x80;
    std::snprintf(code, sizeof code, byte ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(Piece.Code));
    return code;
}
