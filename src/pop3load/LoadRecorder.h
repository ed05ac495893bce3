// Where the sessions of a run report what happens to them, as it happens: it keeps the run's
// TLoadStats, the second under way, and the ledger of every message's size by its unique id
// across sessions.
#pragma once

#include <unordered_map>

#include "pop3load/LoadStats.h"

enum class TSessionEnd : uint8_t { Completed, Failed, Cancelled };

class TLoadRecorder {
public:
    TLoadStats& Stats() { return FStats; }
    const TLoadStats& Stats() const { return FStats; }

    void SessionStarted();
    void SessionConnected();
    void SessionEnded(TSessionEnd End);
    uint64_t Open() const { return FOpen; }
    void Command() { ++FStats.Commands; }
    void Octets(uint64_t Count) { FStats.Octets += Count; }
    void Latency(const String& Name, uint64_t Micros);
    void Error(TLoadError Kind, const String& Example);
    void Inconsistent(const String& What, std::vector<String> Evidence);
    // One message of a mailbox as a session saw it: the same id with another size in another
    // session is a consistency error with both sessions' evidence.
    void Message(const String& Mailbox, const String& Id, int64_t Size, const String& Evidence);

    // Closes the second under way into the timeline, with what was open at its end.
    void EndSecond();
    // The second under way so far, for the progress line.
    const TLoadSecond& Current() const { return FCurrent; }
    uint64_t CurrentP99() const { return FSecond.Percentile(0.99); }

    // The most ids the ledger holds; ids past it are not compared.
    static const size_t LedgerBound = 1000000;

private:
    struct TLedgerEntry {
        int64_t Size;
        String Evidence;
    };
    TLoadStats FStats;
    TLoadSecond FCurrent;
    TLatencyHistogram FSecond;
    uint64_t FOpen = 0;
    std::unordered_map<String, TLedgerEntry> FLedger;
};
