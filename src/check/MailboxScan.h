// The mailbox scan: RETR of each message, its octets judged as they come and then let go, so
// that a scan of a large mailbox holds no more than one reply. Through PIPELINING it sends its
// commands in batches, about one round trip per batch; otherwise one command at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "check/CheckText.h"

class TPop3Client;

struct TScanFindings {
    size_t Scanned = 0;
    std::vector<String> SizeMismatches;    // "message 2: listed 40 octets, RETR gave 37"
    std::vector<String> StuffingProblems;  // messages whose lines beginning with "." did not come back whole
    std::vector<String> LongLines;         // "message 4: a line of 1200 octets"
    String Error;                          // why the scan stopped early, or ""
};

// The most octets a reply about a message may give (RETR, TOP): its listed size, half as much
// again for servers that list sizes with bare line ends, and 64 KiB; never past Ceiling (the
// client's Limits().Octets), nor past it for a size that wrapped.
size_t RetrBound(int64_t ListedSize, size_t Ceiling);

// RETR of each message of Messages: in batches of BatchSize through TPop3Client::Pipeline when
// Pipelined, else one command at a time. The client must be in the transaction state.
// Commands per batch: enough that a round trip per batch costs little beside the replies.
inline constexpr size_t kScanBatchSize = 100;

TScanFindings ScanMailbox(TPop3Client& Client, const TListing& Messages, bool Pipelined,
                          size_t BatchSize = kScanBatchSize);
