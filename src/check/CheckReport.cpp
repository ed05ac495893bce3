#include "check/CheckReport.h"

#include <algorithm>

#include "check/CheckCatalog.h"

String CheckVerdictText(TCheckVerdict Verdict)
{
    switch (Verdict) {
    case TCheckVerdict::Pass: return "PASS";
    case TCheckVerdict::Warn: return "WARN";
    case TCheckVerdict::Fail: return "FAIL";
    case TCheckVerdict::Skip: break;
    }
    return "SKIP";
}

TCheckVerdict JudgeTotalTime(double Seconds, const TCheckThresholds& Thresholds)
{
    if (Thresholds.TotalCrit > 0 && Seconds > Thresholds.TotalCrit) return TCheckVerdict::Fail;
    if (Thresholds.TotalWarn > 0 && Seconds > Thresholds.TotalWarn) return TCheckVerdict::Warn;
    return TCheckVerdict::Pass;
}

TCheckVerdict TCheckReport::Worst() const
{
    TCheckVerdict worst = TCheckVerdict::Skip;
    for (const TCheckResult& result : Results) worst = std::max(worst, result.Verdict);
    return worst;
}

void TCheckReport::ExplainFailedLogIn(const std::vector<String>& Lines)
{
    for (TCheckResult& result : Results)
        if (result.Group == Checks::LogIn.Group && result.Name == Checks::LogIn.Name && result.Verdict == TCheckVerdict::Fail)
            result.Evidence.insert(result.Evidence.end(), Lines.begin(), Lines.end());
}

int TCheckReport::ExitCode() const
{
    // Cut short before the server answered, the check cannot say it is unreachable.
    if (!Reachable && !CutShort) return 3;
    switch (Worst()) {
    case TCheckVerdict::Fail: return 2;
    case TCheckVerdict::Warn: return 1;
    default: return CutShort ? 1 : 0;  // not every check was made: no clean bill
    }
}
