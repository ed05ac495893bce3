// The JSON report, written and read back: what --merge adds up.
#include <algorithm>

#include "classlib/Json.h"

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

// A count as the report writes it: a whole number, never below 0.
uint64_t Count(const TJson& Value)
{
    return static_cast<uint64_t>(std::max(Value.Integer(), 0LL));
}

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
    String why;
    if (!TJson::Parse(Text, root, why)) return why;
    if (root.Kind() != TJson::jsonObject) return "not a JSON object";
    if (root["tool"].Text() != "pop3load") return "not a pop3load report";
    Stats = TLoadStats();
    Stats.Server = root["server"].Text();
    Stats.StartedAt = root["startedAt"].Text();
    Stats.Profile = root["profile"].Text();
    Stats.Runs = static_cast<int>(Count(root["runs"]));
    Stats.Seconds = root["seconds"].Number();
    Stats.Interrupted = root["interrupted"].IsTrue();
    Stats.Target = Count(root["target"]);
    Stats.Concurrency = Count(root["concurrency"]);
    const TJson& sessions = root["sessions"];
    Stats.Started = Count(sessions["started"]);
    Stats.Connected = Count(sessions["connected"]);
    Stats.Completed = Count(sessions["completed"]);
    Stats.Failed = Count(sessions["failed"]);
    Stats.Cancelled = Count(sessions["cancelled"]);
    Stats.Commands = Count(root["commands"]);
    Stats.Octets = Count(root["octets"]);
    for (const auto& latency : root["latency"].Members()) {
        TLatencyHistogram& h = Stats.Latency[latency.first];
        for (const TJson& bucket : latency.second["buckets"].Items()) {
            if (bucket.Items().size() != 2 || Count(bucket.Items()[0]) > 10000)
                return "a bucket of " + latency.first + " is no [index, count]";
            h.AddBucket(static_cast<uint32_t>(Count(bucket.Items()[0])), Count(bucket.Items()[1]));
        }
        h.AddTotals(Count(latency.second["sumMicros"]), Count(latency.second["maxMicros"]));
    }
    for (const auto& error : root["errors"].Members())
        for (size_t kind = 0; kind < LoadErrorKinds; ++kind)
            if (error.first == LoadErrorName(static_cast<TLoadError>(kind)))
                Stats.Errors[kind] = {Count(error.second["count"]), error.second["example"].Text()};
    Stats.ConsistencyCount = Count(root["consistencyErrors"]);
    for (const TJson& error : root["consistency"].Items()) {
        if (Stats.Consistency.size() == ConsistencyKept) break;
        TConsistencyError read{error["what"].Text(), {}};
        for (const TJson& line : error["evidence"].Items()) read.Evidence.push_back(line.Text());
        Stats.Consistency.push_back(read);
    }
    for (const TJson& second : root["timeline"].Items())
        Stats.Timeline.push_back({Count(second["started"]), Count(second["ended"]), Count(second["errors"]),
                                  Count(second["open"]), Count(second["p50Micros"]), Count(second["p90Micros"]),
                                  Count(second["p99Micros"])});
    return "";
}
