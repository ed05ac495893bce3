// A check report's results as the check tests read them: by verdict, and by a check's name.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "check/CheckReport.h"

using Names = std::vector<String>;

inline Names NamesWith(const TCheckReport& report, TCheckVerdict verdict)
{
    Names names;
    for (const TCheckResult& result : report.Results)
        if (result.Verdict == verdict) names.push_back(result.Name);
    return names;
}

// The result of one check ("SASL log-in as CAPA claims: PLAIN" with its suffix).
inline TCheckResult ResultOf(const TCheckReport& report, const String& name)
{
    for (const TCheckResult& result : report.Results)
        if (result.Name == name) return result;
    ADD_FAILURE() << "no result for " << name;
    return {};
}
