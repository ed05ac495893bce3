#include "pop3load/LoadProfile.h"

namespace {

struct TStepName {
    const char* Name;
    TLoadStepKind Kind;
    int Numbers;  // how many ":n" follow the name
};

const TStepName StepNames[] = {
    {"login", TLoadStepKind::LogIn, 0}, {"stat", TLoadStepKind::Stat, 0}, {"list", TLoadStepKind::List, 0},
    {"uidl", TLoadStepKind::Uidl, 0},   {"retr", TLoadStepKind::Retr, 1}, {"top", TLoadStepKind::Top, 2},
    {"noop", TLoadStepKind::Noop, 0},   {"dele", TLoadStepKind::Dele, 1}, {"rset", TLoadStepKind::Rset, 0},
    {"quit", TLoadStepKind::Quit, 0},
};

// "a,b" at the commas, "name:n:m" at the colons; each field without blanks around it.
std::vector<String> Split(const String& Text, char Separator)
{
    std::vector<String> fields;
    size_t from = 0;
    for (size_t at; (at = Text.find(Separator, from)) != String::npos; from = at + 1)
        fields.push_back(Trim(Text.substr(from, at - from)));
    fields.push_back(Trim(Text.substr(from)));
    return fields;
}

String ParseStep(const String& Text, TLoadStep& Step)
{
    const std::vector<String> fields = Split(Text, ':');
    for (const TStepName& name : StepNames) {
        if (!SameText(fields[0], name.Name)) continue;
        if (static_cast<int>(fields.size()) != name.Numbers + 1)
            return "the step " + fields[0] + " takes " + IntToStr(name.Numbers) + " numbers after it, not \"" + Text + "\"";
        Step.Kind = name.Kind;
        int32_t* numbers[] = {&Step.Message, &Step.Lines};
        for (int i = 0; i < name.Numbers; ++i) {
            const int32_t least = i == 0 ? 1 : 0;
            if (!TryStrToInt(fields[i + 1], *numbers[i]) || *numbers[i] < least)
                return "the step " + Text + " needs " + (i == 0 ? "a message number from 1" : "a line count from 0");
        }
        return "";
    }
    return "unknown step \"" + Text + "\" (login, stat, list, uidl, retr:N, top:N:L, noop, dele:N, rset, quit)";
}

}  // namespace

String ParseLoadProfile(const String& Text, bool AllowDelete, std::vector<TLoadStep>& Steps)
{
    Steps.clear();
    bool deletes = false;
    for (const String& field : Split(Text, ',')) {
        TLoadStep step;
        const String problem = ParseStep(field, step);
        if (!problem.empty()) return problem;
        if (step.Kind == TLoadStepKind::Dele && !AllowDelete)
            return "dele changes the mailbox: give --allow-delete (each session then sends RSET before QUIT)";
        if (step.Kind == TLoadStepKind::Quit && deletes) Steps.push_back({TLoadStepKind::Rset});
        deletes = deletes || step.Kind == TLoadStepKind::Dele;
        Steps.push_back(step);
    }
    if (deletes && Steps.back().Kind != TLoadStepKind::Quit && Steps.back().Kind != TLoadStepKind::Rset)
        Steps.push_back({TLoadStepKind::Rset});
    return "";
}

String LoadStepCommand(const TLoadStep& Step)
{
    switch (Step.Kind) {
    case TLoadStepKind::Stat: return "STAT";
    case TLoadStepKind::List: return "LIST";
    case TLoadStepKind::Uidl: return "UIDL";
    case TLoadStepKind::Retr: return "RETR " + IntToStr(Step.Message);
    case TLoadStepKind::Top: return "TOP " + IntToStr(Step.Message) + " " + IntToStr(Step.Lines);
    case TLoadStepKind::Dele: return "DELE " + IntToStr(Step.Message);
    case TLoadStepKind::Rset: return "RSET";
    case TLoadStepKind::Quit: return "QUIT";
    case TLoadStepKind::Noop:
    case TLoadStepKind::LogIn: break;
    }
    return "NOOP";
}
