#include "check/ReportFormat.h"

#include <cstdio>

String ReportSummary(const TCheckReport& Report)
{
    const String exitCode = "; exit code " + IntToStr(Report.ExitCode());
    if (!Report.Reachable) return "the server cannot be reached" + exitCode;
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
           exitCode;
}

size_t Utf8SequenceLength(const String& Text, size_t At)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char lead = byte(At);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned long code;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return 0;
    if (At + length > Text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(At + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(At + i) & 0x3F);
    }
    // Overlong forms, surrogates and numbers past the last character are no characters.
    static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

bool IsControl(char Byte)
{
    const auto byte = static_cast<unsigned char>(Byte);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

String ControlText(char Byte)
{
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(Byte));
    return code;
}
