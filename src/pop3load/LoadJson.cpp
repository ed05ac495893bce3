// The JSON report, written and read back: what --merge adds up.
#include <cstdlib>
#include <cstring>

#include "check/ReportFormat.h"
#include "pop3load/LoadReport.h"

namespace {

String Number(uint64_t Value)
{
    return IntToStr(static_cast<long long>(Value));
}

String Histogram(const TLatencyHistogram& H)
{
    String json = "{\"count\": " + Number(H.Count()) + ", \"sumMicros\": " + Number(H.Sum()) +
                  ", \"maxMicros\": " + Number(H.Max());
    const char* const names[] = {"p50Micros", "p90Micros", "p99Micros", "p999Micros"};
    const double fractions[] = {0.5, 0.9, 0.99, 0.999};
    for (int i = 0; i < 4; ++i) json += ", \"" + String(names[i]) + "\": " + Number(H.Percentile(fractions[i]));
    json += ", \"buckets\": [";
    bool first = true;
    for (const auto& bucket : H.Buckets()) {
        json += String(first ? "" : ", ") + "[" + Number(bucket.first) + ", " + Number(bucket.second) + "]";
        first = false;
    }
    return json + "]}";
}

String Second(const TLoadSecond& S)
{
    return "{\"started\": " + Number(S.Started) + ", \"ended\": " + Number(S.Ended) + ", \"errors\": " +
           Number(S.Errors) + ", \"open\": " + Number(S.Open) + ", \"p50Micros\": " + Number(S.P50) +
           ", \"p90Micros\": " + Number(S.P90) + ", \"p99Micros\": " + Number(S.P99) + "}";
}

// A JSON value as the reader needs it: every number as a double (counts stay exact up to 2^53).
struct TJson {
    enum TKind : uint8_t { Null, Bool, Num, Str, Arr, Obj } Kind = Null;
    double Value = 0;
    String Text;
    std::vector<TJson> Items;
    std::vector<std::pair<String, TJson>> Members;

    const TJson& operator[](const char* Name) const
    {
        static const TJson none;
        for (const auto& member : Members)
            if (member.first == Name) return member.second;
        return none;
    }
    uint64_t Count() const { return Kind == Num && Value > 0 ? static_cast<uint64_t>(Value) : 0; }
};

class TJsonReader {
public:
    explicit TJsonReader(const String& Text) : FText(Text) {}
    bool Read(TJson& Value)
    {
        return ReadValue(Value, 0) && (Skip(), FAt == FText.size());
    }
    size_t At() const { return FAt; }

private:
    // Nesting past this is no report of ours.
    static const int MaxDepth = 16;

    void Skip()
    {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\n' || FText[FAt] == '\r' || FText[FAt] == '\t'))
            ++FAt;
    }
    bool Take(char C)
    {
        Skip();
        if (FAt < FText.size() && FText[FAt] == C) return ++FAt, true;
        return false;
    }
    bool Word(const char* W)
    {
        const size_t length = std::strlen(W);
        if (FText.compare(FAt, length, W) != 0) return false;
        FAt += length;
        return true;
    }
    bool ReadValue(TJson& Value, int Depth)
    {
        Skip();
        if (Depth > MaxDepth || FAt >= FText.size()) return false;
        const char c = FText[FAt];
        if (c == '{') return ReadObject(Value, Depth);
        if (c == '[') return ReadArray(Value, Depth);
        if (c == '"') return Value.Kind = TJson::Str, ReadString(Value.Text);
        if (Word("null")) return true;
        if (Word("true") || Word("false")) {
            Value.Kind = TJson::Bool;
            Value.Value = FText[FAt - 1] == 'e' && FText[FAt - 2] == 'u' ? 1 : 0;  // "true", not "false"
            return true;
        }
        char* end = nullptr;
        Value.Value = std::strtod(FText.c_str() + FAt, &end);
        if (end == FText.c_str() + FAt) return false;
        FAt = static_cast<size_t>(end - FText.c_str());
        Value.Kind = TJson::Num;
        return true;
    }
    bool ReadObject(TJson& Value, int Depth)
    {
        Value.Kind = TJson::Obj;
        ++FAt;
        if (Take('}')) return true;
        do {
            std::pair<String, TJson> member;
            Skip();
            if (FAt >= FText.size() || FText[FAt] != '"' || !ReadString(member.first) || !Take(':') ||
                !ReadValue(member.second, Depth + 1))
                return false;
            Value.Members.push_back(std::move(member));
        } while (Take(','));
        return Take('}');
    }
    bool ReadArray(TJson& Value, int Depth)
    {
        Value.Kind = TJson::Arr;
        ++FAt;
        if (Take(']')) return true;
        do {
            Value.Items.emplace_back();
            if (!ReadValue(Value.Items.back(), Depth + 1)) return false;
        } while (Take(','));
        return Take(']');
    }
    bool ReadString(String& Out)
    {
        ++FAt;  // the opening quote
        while (FAt < FText.size()) {
            const char c = FText[FAt++];
            if (c == '"') return true;
            if (c != '\\') {
                Out += c;
                continue;
            }
            if (FAt >= FText.size()) return false;
            const char e = FText[FAt++];
            switch (e) {
            case 'n': Out += '\n'; break;
            case 't': Out += '\t'; break;
            case 'r': Out += '\r'; break;
            case 'b': Out += '\b'; break;
            case 'f': Out += '\f'; break;
            case 'u': {
                if (FAt + 4 > FText.size()) return false;
                const unsigned code = static_cast<unsigned>(std::strtoul(FText.substr(FAt, 4).c_str(), nullptr, 16));
                FAt += 4;
                AppendUtf8(code, Out);
                break;
            }
            default: Out += e;
            }
        }
        return false;
    }
    static void AppendUtf8(unsigned Code, String& Out)
    {
        if (Code < 0x80) {
            Out += static_cast<char>(Code);
        } else if (Code < 0x800) {
            Out += static_cast<char>(0xC0 | (Code >> 6));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        } else {
            Out += static_cast<char>(0xE0 | (Code >> 12));
            Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        }
    }

    const String& FText;
    size_t FAt = 0;
};

}  // namespace

String LoadReportJson(const TLoadStats& Stats)
{
    String json = "{\n  \"tool\": \"pop3load\",\n  \"server\": " + JsonQuoted(Stats.Server) +
                  ",\n  \"startedAt\": " + JsonQuoted(Stats.StartedAt) + ",\n  \"profile\": " + JsonQuoted(Stats.Profile) +
                  ",\n  \"runs\": " + IntToStr(Stats.Runs) + ",\n  \"seconds\": " + DecimalText(Stats.Seconds) +
                  ",\n  \"interrupted\": " + (Stats.Interrupted ? "true" : "false") +
                  ",\n  \"target\": " + Number(Stats.Target) + ",\n  \"concurrency\": " + Number(Stats.Concurrency) +
                  ",\n  \"sessions\": {\"started\": " + Number(Stats.Started) + ", \"connected\": " +
                  Number(Stats.Connected) + ", \"completed\": " + Number(Stats.Completed) + ", \"failed\": " +
                  Number(Stats.Failed) + ", \"cancelled\": " + Number(Stats.Cancelled) + "}" +
                  ",\n  \"commands\": " + Number(Stats.Commands) + ",\n  \"octets\": " + Number(Stats.Octets) +
                  ",\n  \"rates\": {\"sessionsPerSecond\": " +
                  DecimalText(PerSecond(Stats.Completed + Stats.Failed, Stats.Seconds)) +
                  ", \"commandsPerSecond\": " + DecimalText(PerSecond(Stats.Commands, Stats.Seconds)) +
                  ", \"octetsPerSecond\": " + DecimalText(PerSecond(Stats.Octets, Stats.Seconds)) + "}" +
                  ",\n  \"latency\": {";
    bool first = true;
    for (const String& name : LatencyOrder(Stats)) {
        json += String(first ? "" : ",") + "\n    " + JsonQuoted(name) + ": " + Histogram(Stats.Latency.at(name));
        first = false;
    }
    json += "\n  },\n  \"errors\": {";
    first = true;
    for (size_t kind = 0; kind < LoadErrorKinds; ++kind) {
        const TErrorTally& tally = Stats.Errors[kind];
        if (tally.Count == 0) continue;
        json += String(first ? "" : ",") + "\n    " + JsonQuoted(LoadErrorName(static_cast<TLoadError>(kind))) +
                ": {\"count\": " + Number(tally.Count) + ", \"example\": " + JsonQuoted(tally.Example) + "}";
        first = false;
    }
    json += "\n  },\n  \"consistencyErrors\": " + Number(Stats.ConsistencyCount) + ",\n  \"consistency\": [";
    first = true;
    for (const TConsistencyError& error : Stats.Consistency) {
        json += String(first ? "" : ",") + "\n    {\"what\": " + JsonQuoted(error.What) + ", \"evidence\": [";
        for (size_t i = 0; i < error.Evidence.size(); ++i) json += (i ? ", " : "") + JsonQuoted(error.Evidence[i]);
        json += "]}";
        first = false;
    }
    json += "\n  ],\n  \"timeline\": [";
    for (size_t at = 0; at < Stats.Timeline.size(); ++at) json += (at ? ",\n    " : "\n    ") + Second(Stats.Timeline[at]);
    return json + "\n  ],\n  \"exitCode\": " + IntToStr(Stats.ExitCode()) + "\n}\n";
}

String ReadLoadReportJson(const String& Text, TLoadStats& Stats)
{
    TJson root;
    TJsonReader reader(Text);
    if (!reader.Read(root) || root.Kind != TJson::Obj)
        return "not JSON (at octet " + IntToStr(static_cast<long long>(reader.At())) + ")";
    if (root["tool"].Text != "pop3load") return "not a pop3load report";
    Stats = TLoadStats();
    Stats.Server = root["server"].Text;
    Stats.StartedAt = root["startedAt"].Text;
    Stats.Profile = root["profile"].Text;
    Stats.Runs = static_cast<int>(root["runs"].Count());
    Stats.Seconds = root["seconds"].Value;
    Stats.Interrupted = root["interrupted"].Value != 0;
    Stats.Target = root["target"].Count();
    Stats.Concurrency = root["concurrency"].Count();
    const TJson& sessions = root["sessions"];
    Stats.Started = sessions["started"].Count();
    Stats.Connected = sessions["connected"].Count();
    Stats.Completed = sessions["completed"].Count();
    Stats.Failed = sessions["failed"].Count();
    Stats.Cancelled = sessions["cancelled"].Count();
    Stats.Commands = root["commands"].Count();
    Stats.Octets = root["octets"].Count();
    for (const auto& latency : root["latency"].Members) {
        TLatencyHistogram& h = Stats.Latency[latency.first];
        for (const TJson& bucket : latency.second["buckets"].Items) {
            if (bucket.Items.size() != 2 || bucket.Items[0].Count() > 10000) return "a bucket of " + latency.first + " is no [index, count]";
            h.AddBucket(static_cast<uint32_t>(bucket.Items[0].Count()), bucket.Items[1].Count());
        }
        h.AddTotals(latency.second["sumMicros"].Count(), latency.second["maxMicros"].Count());
    }
    for (const auto& error : root["errors"].Members)
        for (size_t kind = 0; kind < LoadErrorKinds; ++kind)
            if (error.first == LoadErrorName(static_cast<TLoadError>(kind)))
                Stats.Errors[kind] = {error.second["count"].Count(), error.second["example"].Text};
    Stats.ConsistencyCount = root["consistencyErrors"].Count();
    for (const TJson& error : root["consistency"].Items) {
        if (Stats.Consistency.size() == ConsistencyKept) break;
        TConsistencyError read{error["what"].Text, {}};
        for (const TJson& line : error["evidence"].Items) read.Evidence.push_back(line.Text);
        Stats.Consistency.push_back(read);
    }
    for (const TJson& second : root["timeline"].Items)
        Stats.Timeline.push_back({second["started"].Count(), second["ended"].Count(), second["errors"].Count(),
                                  second["open"].Count(), second["p50Micros"].Count(), second["p90Micros"].Count(),
                                  second["p99Micros"].Count()});
    return "";
}
